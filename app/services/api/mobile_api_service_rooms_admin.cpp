// Members, groups, webhooks, tasks, search, user look-up, notification settings,
// do-not-disturb and presence.
#include "services/api/mobile_api_service.h"

#include "models/json_fields.h"
#include "models/parse.h"
#include "services/api/api_answer.h"
#include "services/api/api_client.h"

#include <QJsonArray>

namespace velmio {

namespace {

QJsonArray idList(const QList<qint64>& ids) {
    // Each id is appended in order as a JSON number; an empty list gives an empty array.
    QJsonArray list;
    for (const qint64 value : ids)
        list.append(value);
    return list;
}

} // namespace

QCoro::Task<> MobileApiService::addMember(QString tenant, qint64 roomId, qint64 userId) {
    // The role is always "member"; this call cannot add with another role.
    const QJsonObject payload{{QStringLiteral("user_id"), userId},
                              {QStringLiteral("role"), QStringLiteral("member")}};
    co_await api().post(base(tenant, QStringLiteral("/rooms/%1/members").arg(roomId)), payload);
}

QCoro::Task<> MobileApiService::removeMember(QString tenant, qint64 roomId, qint64 userId) {
    // Both ids are path segments, and the answer body is ignored.
    co_await api().del(
        base(tenant, QStringLiteral("/rooms/%1/members/%2").arg(roomId).arg(userId)));
}

QCoro::Task<Room> MobileApiService::createGroup(QString tenant, std::optional<QString> description,
                                                QList<qint64> memberUserIds, QString name) {
    QJsonObject payload{{QStringLiteral("name"), name},
                        {QStringLiteral("member_user_ids"), idList(memberUserIds)}};
    // The description key is sent only when given, while the name and member list are always sent.
    if (description)
        payload.insert(QStringLiteral("description"), *description);
    const ApiResponse response =
        co_await api().post(base(tenant, QStringLiteral("/rooms")), payload);
    const QJsonObject room = answer::requireObject(answer::object(response), QLatin1String("room"));
    co_return fields::within(QStringLiteral("room"), [&] { return Room::fromJson(room); });
}

QCoro::Task<> MobileApiService::updateRoom(QString tenant, qint64 roomId, QString description,
                                           QString name) {
    // Both fields are always sent, even when empty.
    const QJsonObject payload{{QStringLiteral("name"), name},
                              {QStringLiteral("description"), description}};
    co_await api().patch(base(tenant, QStringLiteral("/rooms/%1").arg(roomId)), payload);
}

QCoro::Task<> MobileApiService::deleteRoom(QString tenant, qint64 roomId) {
    co_await api().del(base(tenant, QStringLiteral("/rooms/%1").arg(roomId)));
}

QCoro::Task<std::optional<QDateTime>> MobileApiService::toggleRoomFavorite(QString tenant,
                                                                           qint64 roomId) {
    const ApiResponse response =
        co_await api().patch(base(tenant, QStringLiteral("/rooms/%1/favorite").arg(roomId)));
    const QJsonValue value = answer::object(response).value(QLatin1String("favorited_at"));
    // A null, missing or non-string favorited_at counts as no longer a favourite.
    if (!value.isString())
        co_return std::nullopt;
    co_return parseIsoDateTime(value.toString());
}

QCoro::Task<QString> MobileApiService::updateRoomNotifyLevel(QString tenant, qint64 roomId,
                                                             QString level) {
    const QJsonObject payload{{QStringLiteral("notify_level"), level}};
    const ApiResponse response = co_await api().patch(
        base(tenant, QStringLiteral("/rooms/%1/notify-level").arg(roomId)), payload);
    const QJsonValue answered = answer::object(response).value(QLatin1String("notify_level"));
    // If the answer has no string notify_level, the requested level is returned as though it was
    // stored.
    co_return answered.isString() ? answered.toString() : level;
}

QCoro::Task<> MobileApiService::reorderRooms(QString tenant, QList<qint64> orderedIds) {
    // The ids are sent in the caller's order as one array.
    const QJsonObject payload{{QStringLiteral("ordered_ids"), idList(orderedIds)}};
    co_await api().post(base(tenant, QStringLiteral("/rooms/reorder")), payload);
}

QCoro::Task<QList<Webhook>> MobileApiService::fetchWebhooks(QString tenant, qint64 roomId) {
    const ApiResponse response =
        co_await api().get(base(tenant, QStringLiteral("/rooms/%1/webhooks").arg(roomId)));
    co_return fields::strictList<Webhook>(answer::object(response), QLatin1String("webhooks"));
}

QCoro::Task<Webhook> MobileApiService::createWebhook(QString tenant, qint64 roomId, QString name) {
    const QJsonObject payload{{QStringLiteral("name"), name}};
    const ApiResponse response = co_await api().post(
        base(tenant, QStringLiteral("/rooms/%1/webhooks").arg(roomId)), payload);
    const QJsonObject webhook =
        answer::requireObject(answer::object(response), QLatin1String("webhook"));
    co_return fields::within(QStringLiteral("webhook"), [&] { return Webhook::fromJson(webhook); });
}

QCoro::Task<> MobileApiService::deleteWebhook(QString tenant, qint64 webhookId) {
    co_await api().del(base(tenant, QStringLiteral("/webhooks/%1").arg(webhookId)));
}

QCoro::Task<QList<ChatTask>> MobileApiService::fetchTasks(QString tenant, qint64 roomId,
                                                          QString status) {
    QUrlQuery query;
    // The status filter is always sent, even when empty.
    query.addQueryItem(QStringLiteral("status"), status);
    const ApiResponse response =
        co_await api().get(base(tenant, QStringLiteral("/rooms/%1/tasks").arg(roomId)), query);
    co_return fields::strictList<ChatTask>(answer::object(response), QLatin1String("tasks"));
}

QString MobileApiService::dueAtText(const QDateTime& dueAt) {
    const QString text = dueAt.toString(Qt::ISODateWithMs);
    // Times that are not local keep the ISO form with their offset or "Z". Local times are written
    // with an explicit pattern of the same layout, which adds no zone designator.
    if (dueAt.timeSpec() != Qt::LocalTime)
        return text;
    return dueAt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QCoro::Task<ChatTask> MobileApiService::createTask(QString tenant, qint64 roomId,
                                                   std::optional<QString> body,
                                                   std::optional<QDateTime> dueAt, QString title) {
    QJsonObject payload{{QStringLiteral("title"), title}};
    // Body and due time are sent only when given; the title always is.
    if (body)
        payload.insert(QStringLiteral("body"), *body);
    if (dueAt)
        payload.insert(QStringLiteral("due_at"), dueAtText(*dueAt));
    const ApiResponse response =
        co_await api().post(base(tenant, QStringLiteral("/rooms/%1/tasks").arg(roomId)), payload);
    const QJsonObject task = answer::requireObject(answer::object(response), QLatin1String("task"));
    co_return fields::within(QStringLiteral("task"), [&] { return ChatTask::fromJson(task); });
}

QCoro::Task<ChatTask> MobileApiService::updateTask(QString tenant, qint64 taskId, QString status) {
    const QJsonObject payload{{QStringLiteral("status"), status}};
    const ApiResponse response =
        co_await api().patch(base(tenant, QStringLiteral("/tasks/%1").arg(taskId)), payload);
    const QJsonObject task = answer::requireObject(answer::object(response), QLatin1String("task"));
    co_return fields::within(QStringLiteral("task"), [&] { return ChatTask::fromJson(task); });
}

QCoro::Task<QList<SearchHit>> MobileApiService::search(QString tenant, QString q) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), q);
    const ApiResponse response = co_await api().get(base(tenant, QStringLiteral("/search")), query);
    // Hits are read from the "messages" key.
    co_return fields::strictList<SearchHit>(answer::object(response), QLatin1String("messages"));
}

QCoro::Task<QList<TenantUser>>
MobileApiService::searchTenantUsers(QString tenant, QString q, std::optional<qint64> excludeRoomId,
                                    bool includeSelf) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), q);
    if (excludeRoomId)
        query.addQueryItem(QStringLiteral("exclude_room_id"), QString::number(*excludeRoomId));
    // include_self is sent as "1" only when true and is left out otherwise.
    if (includeSelf)
        query.addQueryItem(QStringLiteral("include_self"), QStringLiteral("1"));
    const ApiResponse response =
        co_await api().get(base(tenant, QStringLiteral("/tenant-users/search")), query);
    co_return fields::strictList<TenantUser>(answer::object(response), QLatin1String("users"));
}

QCoro::Task<NotificationSettings> MobileApiService::fetchNotificationSettings(QString tenant) {
    const ApiResponse response =
        co_await api().get(base(tenant, QStringLiteral("/notification-settings")));
    // objectOrEmpty is used so that a missing "settings" still yields settings instead of an
    // error.
    co_return NotificationSettings::fromJson(
        answer::objectOrEmpty(answer::object(response), QLatin1String("settings")));
}

QCoro::Task<NotificationSettings>
MobileApiService::updateNotificationSettings(QString tenant, QString key, bool on) {
    // The key is used verbatim as the only field name in the payload.
    const QJsonObject payload{{key, on}};
    const ApiResponse response =
        co_await api().put(base(tenant, QStringLiteral("/notification-settings")), payload);
    co_return NotificationSettings::fromJson(
        answer::objectOrEmpty(answer::object(response), QLatin1String("settings")));
}

QCoro::Task<std::optional<QString>> MobileApiService::setDnd(int minutes) {
    const QJsonObject payload{{QStringLiteral("minutes"), minutes}};
    // This path is built by hand rather than through base(), so it carries no tenant code.
    const ApiResponse response = co_await api().post(QStringLiteral("/api/mobile/dnd"), payload);
    // This reads data directly, so an answer that is not an object gives none rather than an
    // error.
    const QJsonValue until = response.data.toObject().value(QLatin1String("dnd_until"));
    if (until.isString())
        co_return until.toString();
    co_return std::nullopt;
}

QCoro::Task<> MobileApiService::reportPresence(bool away, QString deviceId) {
    // Payload building and the call share this try. Catching std::exception covers every ApiError,
    // including the Cancelled that api() throws once the client is gone.
    try {
        const QJsonObject payload{{QStringLiteral("device_id"), deviceId},
                                  {QStringLiteral("away"), away}};
        co_await api().post(QStringLiteral("/api/mobile/presence"), payload);
    } catch (const std::exception&) {
        // Presence is reported again on the next tick.
    }
}

} // namespace velmio
