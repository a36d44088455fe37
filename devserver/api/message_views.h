#pragma once

#include <QJsonArray>
#include <QJsonObject>

namespace velmio::devserver {

struct ApiContext;
struct AttachmentRecord;
struct MessageRecord;
struct PollRecord;

// JSON of messages and what hangs on them, as the API and the realtime events carry it.
class MessageViews {
public:
    explicit MessageViews(ApiContext& context)
        : context_(context) {}

    QJsonObject message(const MessageRecord& message) const;
    QJsonArray messages(const QList<MessageRecord>& list) const;
    QJsonObject attachment(const AttachmentRecord& attachment) const;
    QJsonArray reactions(qint64 messageId) const;
    QJsonObject poll(const PollRecord& poll) const;
    // Option index (as text) → {"count", "user_ids"}, only options with votes.
    QJsonObject tally(qint64 pollId) const;

private:
    QJsonObject quoted(qint64 messageId) const;
    ApiContext& context_;
};

// The ids written as "@u<id>" in a body, in order, without repeats.
QJsonArray mentionedIds(const QString& body);

} // namespace velmio::devserver
