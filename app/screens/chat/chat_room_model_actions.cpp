// The row actions of a room's timeline that the server answers with the new state.
#include "screens/chat/chat_room_model.h"

#include "container/provider_container.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "services/api/mobile_api_service.h"

#include <QPointer>

#include <stdexcept>

namespace velmio {

namespace {

QString noTenant() {
    return QStringLiteral("テナントが選択されていません");
}

} // namespace

QString ChatRoomModel::requireTenant() const {
    const auto code = tenant();
    if (!code)
        throw std::runtime_error(noTenant().toStdString());
    return *code;
}

std::optional<ChatMessage> ChatRoomModel::messageById(qint64 messageId) const {
    for (const auto& message : m_messages) {
        if (message.id == messageId)
            return message;
    }
    return std::nullopt;
}

QCoro::Task<> ChatRoomModel::toggleReaction(qint64 messageId, QString emoji) {
    const auto code = tenant();
    if (!code)
        throw std::runtime_error(noTenant().toStdString());
    QPointer<ChatRoomModel> self(this);
    const auto reactions =
        co_await m_container.read(mobileApiProvider).toggleReaction(*code, messageId, emoji);
    if (!self)
        co_return;
    if (const auto message = messageById(messageId))
        replaceMessage(message->copyWith({.reactionSummary = reactions}));
}

QCoro::Task<> ChatRoomModel::togglePin(qint64 messageId) {
    const auto code = tenant();
    if (!code)
        throw std::runtime_error(noTenant().toStdString());
    QPointer<ChatRoomModel> self(this);
    const PinState pin = co_await m_container.read(mobileApiProvider).togglePin(*code, messageId);
    if (!self)
        co_return;
    if (const auto message = messageById(messageId))
        replaceMessage(pin.applyTo(*message));
}

QCoro::Task<> ChatRoomModel::votePoll(qint64 messageId, int optionIndex) {
    const auto code = tenant();
    const auto message = messageById(messageId);
    if (!code)
        throw std::runtime_error(noTenant().toStdString());
    if (!message || !message->poll)
        co_return;
    QPointer<ChatRoomModel> self(this);
    const auto tally = co_await m_container.read(mobileApiProvider)
                           .votePoll(*code, message->poll->id, optionIndex);
    if (!self)
        co_return;
    if (const auto current = messageById(messageId); current && current->poll) {
        Poll poll = *current->poll;
        poll.tally = tally;
        replaceMessage(current->copyWith({.poll = poll}));
    }
}

} // namespace velmio
