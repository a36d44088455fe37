#pragma once

#include "models/link_preview.h"
#include "models/message_attachment.h"
#include "models/message_user.h"
#include "models/poll.h"
#include "models/quoted_message.h"
#include "models/reaction_summary.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velmio {

// One message of a room's timeline. Screens change messages locally only through copyWith.
struct ChatMessage {
    qint64 id = 0;
    qint64 chatRoomId = 0;
    qint64 userId = 0;                       // the author
    QString type = QStringLiteral("normal"); // "system" marks a system line
    std::optional<MessageUser> user;
    std::optional<QString> body; // Markdown source
    QList<MessageAttachment> attachments;
    QList<qint64> mentions; // mentioned user ids, all > 0
    QList<ReactionSummary> reactionSummary;
    std::optional<QuotedMessage> quotedMessage;
    std::optional<Poll> poll;
    QList<LinkPreview> linkPreviews; // only those with a URL and content
    std::optional<QDateTime> editedAt;
    std::optional<QDateTime> pinnedAt;
    std::optional<qint64> pinnedBy;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    bool isSystem() const;
    bool isEdited() const { return editedAt.has_value(); }
    bool isPinned() const { return pinnedAt.has_value(); }

    // What copyWith replaces; an unset field keeps the message's value. A pin is removed only
    // by clearPin, which wins over pinnedAt and pinnedBy. (The explicit initializers let callers
    // name only the fields they change without a missing-initializer warning.)
    struct Changes {
        std::optional<QList<MessageAttachment>> attachments = std::nullopt;
        std::optional<QString> body = std::nullopt;
        std::optional<QDateTime> editedAt = std::nullopt;
        std::optional<QDateTime> pinnedAt = std::nullopt;
        std::optional<qint64> pinnedBy = std::nullopt;
        std::optional<Poll> poll = std::nullopt;
        std::optional<QList<ReactionSummary>> reactionSummary = std::nullopt;
        bool clearPin = false;
    };
    // message.copyWith({.body = text, .editedAt = now})
    ChatMessage copyWith(const Changes& changes) const;

    static ChatMessage fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
