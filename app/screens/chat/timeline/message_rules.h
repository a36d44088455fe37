#pragma once

#include "models/chat_message.h"
#include "models/room_member.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace velmio {

// Member id → member name, from the room's member list.
using MemberNames = QHash<qint64, QString>;

// Turns "@u<id>" back into "@name" (or "@自分" for the signed-in user who is not a member).
QString expandMentions(const QString& body, const MemberNames& names, std::optional<qint64> selfId);

// Whether the user is an owner or admin of the room.
bool canManageGroup(const QList<RoomMember>& members, std::optional<qint64> userId);

// Wraps "@channel" and "@name" mentions in bold markers before the Markdown is parsed.
// `names` are taken in order after `selfName`; duplicates and empty names are skipped.
QString highlightSyntax(const QString& text, const QString& selfName, const QStringList& names);

// The reactions offered in the action bar's strip, in order.
const QStringList& quickReactions();

// "512 B", "1.5 KB", "10 KB"; "" below one byte.
QString formatSize(qint64 bytes);

// The author line's time: "HH:mm" today, "M/d HH:mm" this year, else "yyyy/M/d HH:mm".
QString formatStamp(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());

// The address a tapped link opens: only http, https and mailto; none for anything else.
std::optional<QUrl> openableLink(const QString& href);

// What the signed-in user may do with one message.
struct MessagePermissions {
    bool mine = false;
    bool canEdit = false;              // the author only
    bool canDelete = false;            // the author, or an owner/admin for a bot's message
    bool canDeleteAttachments = false; // the author only (and never from an image tile)
};

// `members` is none while the room detail has not loaded: then only authorship counts.
MessagePermissions permissionsFor(const ChatMessage& message, std::optional<qint64> selfId,
                                  const std::optional<QList<RoomMember>>& members);

} // namespace velmio
