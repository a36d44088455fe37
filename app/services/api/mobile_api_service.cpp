// Rooms, DMs, messages, reactions, pins, polls, read marks, receipts and attachments.
#include "services/api/mobile_api_service.h"

#include "models/json_fields.h"
#include "models/parse.h"
#include "services/api/api_answer.h"
#include "services/api/api_client.h"

#include <QJsonArray>

namespace velmio {

namespace {

// Decimal text of an id, used inside paths. Example: 42 gives "42".
QString id(qint64 value) {
    return QString::number(value);
}

// "count" must be an integer or absent; null reads as absent.
qint64 strictCount(const QJsonObject& entry) {
    const QJsonValue count = entry.value(QLatin1String("count"));
    if (count.isUndefined() || count.isNull())
        return 0;
    // A non-number gives 0 here, but the isDouble test below still rejects it.
    const double number = count.toDouble();
    // Example: 3.0 passes as 3. For 2.5 the cast gives 2, and 2.0 != 2.5 throws. A string "3"
    // fails isDouble and throws.
    if (!count.isDouble() || number != static_cast<double>(static_cast<qint64>(number)))
        throw ParseError(QStringLiteral("count"), QStringLiteral("expected an integer"));
    return static_cast<qint64>(number);
}

qint64 voterId(const QJsonValue& element) {
    // An integral double is taken directly. Otherwise the value's text form is parsed, and
    // anything that yields no integer becomes 0.
    if (element.isDouble()) {
        if (const auto integral = parseInt(element); integral && *integral == element.toDouble())
            return *integral;
    }
    return parseIntText(jsonTextForm(element)).value_or(0);
}

void offerTallyEntry(QMap<qint64, PollOption>& tally, qint64 index, const QJsonValue& value) {
    // Negative indexes and non-object entries are skipped without error; only a bad count fails.
    if (index < 0 || !value.isObject())
        return;
    const QJsonObject entry = value.toObject();
    PollOption option;
    // A count error is rethrown labelled with the entry's position, such as "tally[2]".
    option.count =
        fields::within(QStringLiteral("tally[%1]").arg(index), [&] { return strictCount(entry); });
    const QJsonValue voters = entry.value(QLatin1String("user_ids"));
    // A missing or non-array user_ids leaves the voter list empty.
    if (voters.isArray()) {
        for (const QJsonValue& voter : voters.toArray())
            option.userIds.append(voterId(voter));
    }
    // insert replaces any earlier entry offered for the same index, so the last one wins.
    tally.insert(index, option);
}

// The tally of a vote's answer, read more strictly than a poll's own: a "count" of the
// wrong type fails the call.
QMap<qint64, PollOption> strictTally(const QJsonValue& value) {
    QMap<qint64, PollOption> tally;
    // An array indexes options by position. An object indexes them by keys read as integers, and
    // non-numeric keys are dropped. Example: {"0":{"count":2},"x":{}} gives {0: count 2}. Anything
    // else, including a missing tally, gives an empty map.
    if (value.isArray()) {
        const QJsonArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            offerTallyEntry(tally, i, list.at(i));
    } else if (value.isObject()) {
        const QJsonObject map = value.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (const auto index = parseIntText(it.key()))
                offerTallyEntry(tally, *index, it.value());
        }
    }
    return tally;
}

} // namespace

MobileApiService::MobileApiService(ApiClient* api)
    : m_api(api) {}

ApiClient& MobileApiService::api() const {
    // m_api is a QPointer, so once the client object is destroyed every call throws Cancelled
    // instead of using a dangling pointer.
    if (!m_api)
        throw ApiError(ApiError::Kind::Cancelled, QStringLiteral("the client was closed"));
    return *m_api;
}

QString MobileApiService::base(const QString& tenant, const QString& path) {
    // The code is one path segment: escaped so it cannot add segments, a query or a
    // fragment, and never a dot segment that would climb out of the tenant's paths.
    if (!tenant.isEmpty() && tenant.count(QLatin1Char('.')) == tenant.size())
        throw ApiError(ApiError::Kind::Other, QStringLiteral("invalid tenant code"));
    // Example: tenant "a/b" with "/rooms" gives "/api/mobile/a%2Fb/rooms".
    return QStringLiteral("/api/mobile/") + QString::fromLatin1(QUrl::toPercentEncoding(tenant)) +
           path;
}

QCoro::Task<QList<Room>> MobileApiService::fetchRooms(QString tenant) {
    const ApiResponse response = co_await api().get(base(tenant, QStringLiteral("/rooms")));
    co_return fields::strictList<Room>(answer::object(response), QLatin1String("rooms"));
}

QCoro::Task<QList<Room>> MobileApiService::fetchDmList(QString tenant) {
    const ApiResponse response = co_await api().get(base(tenant, QStringLiteral("/dm")));
    // The DM list is read from the same "rooms" key as fetchRooms.
    co_return fields::strictList<Room>(answer::object(response), QLatin1String("rooms"));
}

QCoro::Task<Room> MobileApiService::startDirectDm(QString tenant, qint64 userId) {
    const QJsonObject payload{{QStringLiteral("user_id"), userId}};
    const ApiResponse response =
        co_await api().post(base(tenant, QStringLiteral("/dm/start")), payload);
    // A missing "room" object fails the call, and parse errors are labelled "room".
    const QJsonObject room = answer::requireObject(answer::object(response), QLatin1String("room"));
    co_return fields::within(QStringLiteral("room"), [&] { return Room::fromJson(room); });
}

QCoro::Task<RoomDetail> MobileApiService::fetchRoom(QString tenant, qint64 roomId) {
    const ApiResponse response =
        co_await api().get(base(tenant, QStringLiteral("/rooms/") + id(roomId)));
    co_return RoomDetail::fromJson(answer::object(response));
}

QCoro::Task<MessagePage> MobileApiService::fetchMessages(QString tenant, qint64 roomId,
                                                         std::optional<qint64> beforeId) {
    QUrlQuery query;
    // before_id is sent only when given; the page size is fixed at 50.
    if (beforeId)
        query.addQueryItem(QStringLiteral("before_id"), id(*beforeId));
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("50"));
    const ApiResponse response =
        co_await api().get(base(tenant, QStringLiteral("/rooms/%1/messages").arg(roomId)), query);
    co_return MessagePage::fromJson(answer::object(response));
}

QCoro::Task<ChatMessage> MobileApiService::postMessage(QString tenant, qint64 roomId,
                                                       QStringList files,
                                                       std::optional<QString> body,
                                                       std::optional<qint64> quotedMessageId,
                                                       QPointer<UploadProgress> progress) {
    ApiRequestBody form = ApiRequestBody::multipart();
    // The body keeps a QPointer, so a progress object destroyed before the upload reads as none.
    form.setUploadProgress(progress);
    // An empty body is left out just like an absent one, so a message may consist of files alone.
    if (body && !body->isEmpty())
        form.addText(QStringLiteral("body"), *body);
    if (quotedMessageId)
        form.addText(QStringLiteral("quoted_message_id"), id(*quotedMessageId));
    // Files follow the text fields in the given order, all under the same field name. Only their
    // paths are recorded here, so an unreadable file fails later, when the multipart is opened.
    for (const QString& file : files)
        form.addFile(QStringLiteral("attachments[]"), file);
    const ApiResponse response = co_await api().post(
        base(tenant, QStringLiteral("/rooms/%1/messages").arg(roomId)), std::move(form));
    const QJsonObject message =
        answer::requireObject(answer::object(response), QLatin1String("message"));
    co_return fields::within(QStringLiteral("message"),
                             [&] { return ChatMessage::fromJson(message); });
}

QCoro::Task<ChatMessage> MobileApiService::editMessage(QString tenant, qint64 messageId,
                                                       QString body) {
    const QJsonObject payload{{QStringLiteral("body"), body}};
    const ApiResponse response =
        co_await api().patch(base(tenant, QStringLiteral("/messages/") + id(messageId)), payload);
    const QJsonObject message =
        answer::requireObject(answer::object(response), QLatin1String("message"));
    co_return fields::within(QStringLiteral("message"),
                             [&] { return ChatMessage::fromJson(message); });
}

QCoro::Task<> MobileApiService::deleteMessage(QString tenant, qint64 messageId) {
    // The answer body is ignored; failures still arrive as exceptions.
    co_await api().del(base(tenant, QStringLiteral("/messages/") + id(messageId)));
}

QCoro::Task<> MobileApiService::markRead(QString tenant, qint64 roomId, qint64 lastReadMessageId) {
    const QJsonObject payload{{QStringLiteral("last_read_message_id"), lastReadMessageId}};
    co_await api().post(base(tenant, QStringLiteral("/rooms/%1/read").arg(roomId)), payload);
}

QCoro::Task<QList<ReadReceipt>> MobileApiService::fetchReceipts(QString tenant, qint64 roomId) {
    const ApiResponse response =
        co_await api().get(base(tenant, QStringLiteral("/rooms/%1/receipts").arg(roomId)));
    QList<ReadReceipt> receipts;
    for (const QJsonObject& entry :
         answer::rawList(answer::object(response), QLatin1String("receipts"))) {
        // Only ParseError is swallowed per entry; any other exception still fails the whole call.
        try {
            receipts.append(ReadReceipt::fromJson(entry));
        } catch (const ParseError&) {
            // A member whose ids are unreadable simply counts as not having read.
        }
    }
    co_return receipts;
}

QCoro::Task<QList<ReactionSummary>>
MobileApiService::toggleReaction(QString tenant, qint64 messageId, QString emoji) {
    const QJsonObject payload{{QStringLiteral("emoji"), emoji}};
    const ApiResponse response = co_await api().post(
        base(tenant, QStringLiteral("/messages/%1/reactions").arg(messageId)), payload);
    // The answer is the message's full reaction list after the toggle, read from "reactions".
    co_return fields::strictList<ReactionSummary>(answer::object(response),
                                                  QLatin1String("reactions"));
}

QCoro::Task<PinState> MobileApiService::togglePin(QString tenant, qint64 messageId) {
    // The post carries no body, and the whole answer object is read as the pin state.
    const ApiResponse response =
        co_await api().post(base(tenant, QStringLiteral("/messages/%1/pin").arg(messageId)));
    co_return PinState::fromJson(answer::object(response));
}

QCoro::Task<QList<ChatMessage>> MobileApiService::fetchPinned(QString tenant, qint64 roomId) {
    const ApiResponse response =
        co_await api().get(base(tenant, QStringLiteral("/rooms/%1/pinned").arg(roomId)));
    co_return fields::strictList<ChatMessage>(answer::object(response), QLatin1String("messages"));
}

QCoro::Task<ChatMessage> MobileApiService::createPoll(QString tenant, qint64 roomId, bool multiple,
                                                      QStringList options, QString question) {
    // Options are sent as JSON strings in the caller's order, so a vote's option index refers to
    // this order.
    const QJsonObject payload{{QStringLiteral("question"), question},
                              {QStringLiteral("options"), QJsonArray::fromStringList(options)},
                              {QStringLiteral("multiple"), multiple}};
    const ApiResponse response =
        co_await api().post(base(tenant, QStringLiteral("/rooms/%1/polls").arg(roomId)), payload);
    const QJsonObject message =
        answer::requireObject(answer::object(response), QLatin1String("message"));
    co_return fields::within(QStringLiteral("message"),
                             [&] { return ChatMessage::fromJson(message); });
}

QCoro::Task<QMap<qint64, PollOption>> MobileApiService::votePoll(QString tenant, qint64 pollId,
                                                                 qint64 optionIndex) {
    const QJsonObject payload{{QStringLiteral("option_index"), optionIndex}};
    const ApiResponse response =
        co_await api().post(base(tenant, QStringLiteral("/polls/%1/vote").arg(pollId)), payload);
    // A missing or wrongly shaped "tally" gives an empty map rather than an error; only a bad
    // count inside an entry throws.
    co_return strictTally(answer::object(response).value(QLatin1String("tally")));
}

QCoro::Task<QList<MessageAttachment>> MobileApiService::fetchRoomFiles(QString tenant,
                                                                       qint64 roomId) {
    const ApiResponse response =
        co_await api().get(base(tenant, QStringLiteral("/rooms/%1/files").arg(roomId)));
    co_return fields::strictList<MessageAttachment>(answer::object(response),
                                                    QLatin1String("files"));
}

QUrl MobileApiService::attachmentUrl(const QString& tenant, qint64 attachmentId) const {
    // This is synchronous, yet it still throws Cancelled through api() once the client is gone.
    return api().resolve(base(tenant, QStringLiteral("/attachments/") + id(attachmentId)));
}

QCoro::Task<> MobileApiService::deleteAttachment(QString tenant, qint64 attachmentId) {
    co_await api().del(base(tenant, QStringLiteral("/attachments/") + id(attachmentId)));
}

} // namespace velmio
