/*
 * Reads chat messages from server JSON leniently and writes them back with camel-case keys plus
 * the derived isSystem flag. Missing ids become zero, and lists, nested objects and timestamps are
 * read through lenient helpers. Two helpers normalise the mention list and drop link previews that
 * have nothing to show. copyWith makes a changed copy for local updates such as edits, pins, polls
 * and reactions.
 */
#include "models/chat_message.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

namespace {

QList<qint64> mentionsOf(const QJsonValue& value) {
    QList<qint64> mentions;
    if (!value.isArray())
        return mentions;
    const QJsonArray list = value.toArray();
    for (const QJsonValue& element : list) {
        // A mention is either a bare id or an object carrying mentioned_user_id, so [5,
        // {"mentioned_user_id": 7}] gives [5, 7].
        const QJsonValue id =
            element.isObject() ? element.toObject().value("mentioned_user_id"_L1) : element;
        // Ids that are unreadable or not positive fall to 0 or below and are skipped, so [0, -3]
        // gives an empty list.
        const qint64 userId = parseInt(id).value_or(0);
        if (userId > 0)
            mentions.append(userId);
    }
    return mentions;
}

QList<LinkPreview> previewsOf(const QJsonObject& json) {
    QList<LinkPreview> previews = fields::lenientList<LinkPreview>(json, "link_previews"_L1);
    // A preview is dropped when it has no URL or no content to show.
    previews.removeIf(
        [](const LinkPreview& preview) { return preview.url.isEmpty() || !preview.hasContent(); });
    return previews;
}

} // namespace

bool ChatMessage::isSystem() const {
    return type == u"system";
}

ChatMessage ChatMessage::copyWith(const Changes& changes) const {
    ChatMessage copy = *this;
    // Each field set in changes overwrites the copy's field and unset ones keep the original, so
    // an unset optional never clears a value.
    if (changes.attachments)
        copy.attachments = *changes.attachments;
    if (changes.body)
        copy.body = changes.body;
    if (changes.editedAt)
        copy.editedAt = changes.editedAt;
    if (changes.pinnedAt)
        copy.pinnedAt = changes.pinnedAt;
    if (changes.pinnedBy)
        copy.pinnedBy = changes.pinnedBy;
    if (changes.poll)
        copy.poll = changes.poll;
    if (changes.reactionSummary)
        copy.reactionSummary = *changes.reactionSummary;
    // clearPin is applied after the pin fields, so it wins even when pinnedAt or pinnedBy is set
    // in the same changes.
    if (changes.clearPin) {
        copy.pinnedAt.reset();
        copy.pinnedBy.reset();
    }
    return copy;
}

ChatMessage ChatMessage::fromJson(const QJsonObject& json) {
    ChatMessage message;
    message.id = fields::intOrZero(json, "id"_L1);
    message.chatRoomId = fields::intOrZero(json, "chat_room_id"_L1);
    message.userId = fields::intOrZero(json, "user_id"_L1);
    // The member's own default is the fallback, so a missing type keeps it.
    message.type = fields::textOr(json, "type"_L1, message.type);
    message.user = fields::lenientObject<MessageUser>(json, "user"_L1);
    message.body = fields::optionalText(json, "body"_L1);
    message.attachments = fields::lenientList<MessageAttachment>(json, "attachments"_L1);
    message.mentions = mentionsOf(json.value("mentions"_L1));
    message.reactionSummary = fields::lenientList<ReactionSummary>(json, "reaction_summary"_L1);
    message.quotedMessage = fields::lenientObject<QuotedMessage>(json, "quoted_message"_L1);
    message.poll = fields::lenientObject<Poll>(json, "poll"_L1);
    message.linkPreviews = previewsOf(json);
    message.editedAt = parseDateTime(json.value("edited_at"_L1));
    message.pinnedAt = parseDateTime(json.value("pinned_at"_L1));
    message.pinnedBy = parseInt(json.value("pinned_by"_L1));
    message.createdAt = parseDateTime(json.value("created_at"_L1));
    message.updatedAt = parseDateTime(json.value("updated_at"_L1));
    return message;
}

QJsonObject ChatMessage::toJson() const {
    // The camel-case keys and the derived isSystem differ from the snake-case keys fromJson reads,
    // so this output does not read back through fromJson.
    return QJsonObject{
        {"id"_L1, id},
        {"chatRoomId"_L1, chatRoomId},
        {"userId"_L1, userId},
        {"type"_L1, type},
        {"user"_L1, fields::toJson(user)},
        {"body"_L1, fields::toJson(body)},
        {"attachments"_L1, fields::toJson(attachments)},
        {"mentions"_L1, fields::toJson(mentions)},
        {"reactionSummary"_L1, fields::toJson(reactionSummary)},
        {"quotedMessage"_L1, fields::toJson(quotedMessage)},
        {"poll"_L1, fields::toJson(poll)},
        {"linkPreviews"_L1, fields::toJson(linkPreviews)},
        {"editedAt"_L1, fields::toJson(editedAt)},
        {"pinnedAt"_L1, fields::toJson(pinnedAt)},
        {"pinnedBy"_L1, fields::toJson(pinnedBy)},
        {"createdAt"_L1, fields::toJson(createdAt)},
        {"updatedAt"_L1, fields::toJson(updatedAt)},
        {"isSystem"_L1, isSystem()},
    };
}

} // namespace velmio
