// The actions of a room's timeline that write messages: send, edit, delete, attachment
// removal and poll creation.
#include "screens/chat/chat_room_model.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/service_providers.h"
#include "services/api/mobile_api_service.h"
#include "services/api/passing_failure.h"

#include <algorithm>

namespace velmio {

namespace {

// Tag passed to fireAndForget so failures of background tasks started in this file are logged
// under the chat label.
constexpr LogTag log("[Chat]");

} // namespace

// Trims the text and returns without sending anything when both the trimmed text and the file list
// are empty. A text-only message goes to the model's queue when shouldQueue() says so; anything
// else is posted through the mobile API, together with the files, the quoted id and the progress
// object.
QCoro::Task<> ChatRoomModel::sendMessage(QString text, QStringList files,
                                         std::optional<qint64> quotedId,
                                         QPointer<UploadProgress> progress) {
    const QString code = requireTenant();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && files.isEmpty())
        co_return;
    // Whitespace-only text sent with files becomes no body at all. For example, "  " plus one file
    // posts only the file.
    const std::optional<QString> body =
        trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    // On the text-only path the body always holds a value, because empty text with no files
    // returned above; the `*body` uses below depend on this.
    const bool textAlone = files.isEmpty();
    if (textAlone && shouldQueue()) {
        // Queued with false because no request was made; the catch path below queues with true.
        queue(*body, quotedId, false);
        co_return;
    }
    // The coroutine may resume after the model is destroyed, so `self` is checked before any
    // member is touched.
    QPointer<ChatRoomModel> self(this);
    std::optional<ChatMessage> message;
    bool unreachable = false;
    try {
        // An ApiError carrying files, or one that isPassingFailure rejects, is rethrown to the
        // caller. There it leaves the composer input in place.
        message = co_await m_container.read(mobileApiProvider)
                      .postMessage(code, m_roomId, files, body, quotedId, progress);
    } catch (const ApiError& error) {
        // Text alone is kept for later; files stay in the composer for the user's retry.
        if (!textAlone || !isPassingFailure(error))
            throw;
        unreachable = true;
    }
    if (!self)
        co_return;
    if (unreachable) // the request may have reached the server: look before sending again
        queue(*body, quotedId, true);
    else
        takeSent(*message);
}

// A message whose id is already held is replaced in place rather than appended a second time.
// `changed` is emitted here only on append. markRead is started without being awaited, and its
// failure is only logged.
void ChatRoomModel::takeSent(const ChatMessage& message) {
    if (contains(message.id)) {
        replaceMessage(message);
    } else {
        m_messages.append(message);
        Q_EMIT changed();
    }
    fireAndForget(markRead(), log);
}

// Only the body and editedAt from the server's reply are copied onto the held message; every other
// field is kept. A null body becomes an empty string. If the message is no longer held, nothing
// local changes. If the call throws, the list is untouched and the error reaches the caller.
QCoro::Task<> ChatRoomModel::editMessage(qint64 messageId, QString body) {
    const QString code = requireTenant();
    QPointer<ChatRoomModel> self(this);
    const ChatMessage edited =
        co_await m_container.read(mobileApiProvider).editMessage(code, messageId, body);
    if (!self)
        co_return;
    if (const auto message = messageById(messageId)) {
        replaceMessage(message->copyWith(
            {.body = edited.body.value_or(QString()), .editedAt = edited.editedAt}));
    }
}

// The local row is removed only after the server call returns. `changed` fires only when a row was
// actually removed, so deleting an id that is not held stays silent.
QCoro::Task<> ChatRoomModel::deleteMessage(qint64 messageId) {
    const QString code = requireTenant();
    QPointer<ChatRoomModel> self(this);
    co_await m_container.read(mobileApiProvider).deleteMessage(code, messageId);
    if (!self)
        co_return;
    const auto removed =
        m_messages.removeIf([&](const ChatMessage& m) { return m.id == messageId; });
    if (removed > 0)
        Q_EMIT changed();
}

// The server call needs only the attachment id. The message id is used just to find the local
// copy, whose attachment list is filtered and put back.
QCoro::Task<> ChatRoomModel::deleteAttachment(qint64 messageId, qint64 attachmentId) {
    const QString code = requireTenant();
    QPointer<ChatRoomModel> self(this);
    co_await m_container.read(mobileApiProvider).deleteAttachment(code, attachmentId);
    if (!self)
        co_return;
    const auto message = messageById(messageId);
    if (!message)
        co_return;
    QList<MessageAttachment> kept = message->attachments;
    kept.removeIf([&](const MessageAttachment& a) { return a.id == attachmentId; });
    replaceMessage(message->copyWith({.attachments = kept}));
}

// Nothing is added locally here. A server error reaches the caller, which is where
// ChatComposerPane shows it.
QCoro::Task<> ChatRoomModel::createPoll(PollDraft poll) {
    const QString code = requireTenant();
    // The poll's message reaches the timeline through its live event.
    co_await m_container.read(mobileApiProvider)
        .createPoll(code, m_roomId, poll.multiple, poll.options, poll.question);
}

} // namespace velmio
