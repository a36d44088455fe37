#pragma once

#include "models/room.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velmio {

// What the user sees, and what comes back when the notification is clicked.
struct DesktopNotification {
    QString title;
    QString body;
    std::optional<QString> iconUrl;
    QVariantMap payload; // "room_id" and "message_id" as text, "" when unknown
};

// A notification the message deserves, and the room it belongs to (for the focus rule).
struct PendingDesktopNotification {
    std::optional<qint64> roomId;
    DesktopNotification notification;
};

// What the rules read about the user and the rooms at the moment a message arrives.
struct DesktopNotificationContext {
    std::optional<qint64> me;
    QList<Room> rooms; // the room list followed by the DM list
    bool doNotDisturb = false;
};

// An integer, a decimal text, or another number truncated; anything else is none.
std::optional<qint64> asInt(const QJsonValue& value);

// One line of at most 140 UTF-16 units, followed by "..." when it was cut.
QString trimForBanner(const QString& text);

// The rules that do not depend on focus, applied to a "message.sent" event's data: own
// messages, do-not-disturb, muted rooms and mention-only rooms raise nothing.
std::optional<PendingDesktopNotification>
desktopNotificationFor(const QJsonObject& eventData, const DesktopNotificationContext& context);

// The user is looking at the room: the program is in front and shows that room.
bool isLookingAtRoom(const PendingDesktopNotification& pending, bool focused,
                     const QString& location);

} // namespace velmio
