/*
 * Builds the JSON for messages by reading each piece from the stores: attachments, link previews,
 * the poll and its tally, reactions, the quoted message and user references through RoomViews.
 * Empty text fields pass through textOrNull before withoutNulls, and an empty quoted object or a
 * missing poll also becomes null. Each message costs several store queries, and messages() repeats
 * them for every item of a page.
 */
#include "api/message_views.h"

#include "api/api_context.h"
#include "api/json_compact.h"
#include "api/room_views.h"
#include "store/stores.h"

#include <QRegularExpression>

namespace velmio::devserver {

namespace {

// Empty strings become JSON null, so unset optional text is never sent as "".
QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

} // namespace

// Scans for "@u" followed by 1 to 15 digits; 15 digits always fit in qint64, so toLongLong cannot
// overflow. For example, "@u7 @u07 @u0 @u12" gives [7, 12]: 07 parses to a repeated 7, and 0 is
// dropped. A run of 16 digits matches its first 15.
QJsonArray mentionedIds(const QString& body) {
    static const QRegularExpression pattern(QStringLiteral("@u(\\d{1,15})"));
    QJsonArray ids;
    for (auto it = pattern.globalMatch(body); it.hasNext();) {
        const qint64 id = it.next().captured(1).toLongLong();
        if (id > 0 && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// Only the id, the message and descriptive fields are included; the stored file name is not.
QJsonObject MessageViews::attachment(const AttachmentRecord& a) const {
    return withoutNulls({{QStringLiteral("id"), a.id},
                         {QStringLiteral("message_id"), a.messageId},
                         {QStringLiteral("original_name"), a.originalName},
                         {QStringLiteral("mime_type"), a.mimeType},
                         {QStringLiteral("size_bytes"), a.sizeBytes}});
}

QJsonArray MessageViews::reactions(qint64 messageId) const {
    QJsonArray result;
    for (const ReactionSummaryRecord& r : context_.stores.reactions.summary(messageId)) {
        QJsonArray users;
        for (const qint64 id : r.userIds)
            users.append(id);
        // count is the size of the user list, so it always matches the length of user_ids.
        result.append(withoutNulls(QJsonObject{{QStringLiteral("emoji"), r.emoji},
                                               {QStringLiteral("count"), r.userIds.size()},
                                               {QStringLiteral("user_ids"), users}}));
    }
    return result;
}

QJsonObject MessageViews::tally(qint64 pollId) const {
    QJsonObject result;
    const auto votes = context_.stores.polls.tally(pollId);
    for (auto it = votes.begin(); it != votes.end(); ++it) {
        QJsonArray users;
        for (const qint64 id : it.value())
            users.append(id);
        // Keys are the option index as text, so option 2 becomes "2", because JSON object keys
        // must be strings.
        result.insert(QString::number(it.key()),
                      QJsonObject{{QStringLiteral("count"), it.value().size()},
                                  {QStringLiteral("user_ids"), users}});
    }
    return result;
}

QJsonObject MessageViews::poll(const PollRecord& poll) const {
    return withoutNulls({{QStringLiteral("id"), poll.id},
                         {QStringLiteral("question"), poll.question},
                         {QStringLiteral("options"), QJsonArray::fromStringList(poll.options)},
                         {QStringLiteral("multiple"), poll.multiple},
                         {QStringLiteral("closes_at"), textOrNull(poll.closesAt)},
                         {QStringLiteral("tally"), tally(poll.id)}});
}

QJsonObject MessageViews::quoted(qint64 messageId) const {
    const auto found = context_.stores.messages.byId(messageId);
    // A quoted message that no longer exists yields an empty object, which message() turns into
    // null.
    if (!found)
        return {};
    return withoutNulls({{QStringLiteral("id"), found->id},
                         {QStringLiteral("chat_room_id"), found->roomId},
                         {QStringLiteral("user_id"), found->userId},
                         {QStringLiteral("body"), textOrNull(found->body)},
                         {QStringLiteral("user"), RoomViews(context_).userRef(found->userId)}});
}

QJsonObject MessageViews::message(const MessageRecord& m) const {
    QJsonArray attachments;
    for (const AttachmentRecord& a : context_.stores.attachments.ofMessage(m.id))
        attachments.append(attachment(a));
    QJsonArray previews;
    for (const LinkPreviewRecord& p : context_.stores.messages.linkPreviews(m.id)) {
        previews.append(
            withoutNulls(QJsonObject{{QStringLiteral("url"), p.url},
                                     {QStringLiteral("title"), textOrNull(p.title)},
                                     {QStringLiteral("description"), textOrNull(p.description)},
                                     {QStringLiteral("image"), textOrNull(p.image)},
                                     {QStringLiteral("site_name"), textOrNull(p.siteName)}}));
    }
    const auto poll = context_.stores.polls.ofMessage(m.id);
    const QJsonObject quote = m.quotedMessageId ? quoted(*m.quotedMessageId) : QJsonObject();
    // mentions is recomputed from the body on every render, so an edit changes it without any
    // stored state.
    return withoutNulls(
        {{QStringLiteral("id"), m.id},
         {QStringLiteral("chat_room_id"), m.roomId},
         {QStringLiteral("user_id"), m.userId},
         {QStringLiteral("type"), m.type},
         {QStringLiteral("body"), textOrNull(m.body)},
         {QStringLiteral("user"), RoomViews(context_).userRef(m.userId)},
         {QStringLiteral("attachments"), attachments},
         {QStringLiteral("mentions"), mentionedIds(m.body)},
         {QStringLiteral("reaction_summary"), reactions(m.id)},
         {QStringLiteral("quoted_message"), quote.isEmpty() ? QJsonValue() : QJsonValue(quote)},
         {QStringLiteral("poll"), poll ? QJsonValue(this->poll(*poll)) : QJsonValue()},
         {QStringLiteral("link_previews"), previews},
         {QStringLiteral("edited_at"), textOrNull(m.editedAt)},
         {QStringLiteral("pinned_at"), textOrNull(m.pinnedAt)},
         {QStringLiteral("pinned_by"), m.pinnedBy ? QJsonValue(*m.pinnedBy) : QJsonValue()},
         {QStringLiteral("created_at"), m.createdAt},
         {QStringLiteral("updated_at"), m.updatedAt}});
}

// Keeps the order of the list, and each item runs the full set of message() lookups.
QJsonArray MessageViews::messages(const QList<MessageRecord>& list) const {
    QJsonArray result;
    for (const MessageRecord& m : list)
        result.append(message(m));
    return result;
}

} // namespace velmio::devserver
