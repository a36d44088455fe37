#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// An incoming webhook of a room: outside tools post to its url and the room gets a bot message.
struct Webhook {
    qint64 id = 0;
    QString name;
    QString url;
    QString createdBy; // as the server names the creator; "" when absent
    // As written by the server (not made local), so its date reads as the server wrote it.
    // None when it was never used or the time is unreadable.
    std::optional<QDateTime> lastUsedAt;

    // "id" must read as an integer (a real number is cut); the rest is lenient.
    static Webhook fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
