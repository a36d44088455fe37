/*
 * Handles the caller's own settings. Notification switches are kept per user and tenant: reads
 * fill each switch in notificationDefaults from the stored values, and updates check the whole
 * body before writing, then answer with a fresh read. Do-not-disturb, presence and push
 * registration are kept per user only and are served on user routes outside any tenant path.
 */
#include "api/settings_routes.h"

#include "api/api_context.h"
#include "api/json_fields.h"
#include "server/http_error.h"
#include "store/stores.h"

namespace velmio::devserver {

const QList<QPair<QString, bool>>& SettingsRoutes::notificationDefaults() {
    // Built once on first use. Its keys are both the set of switches an update accepts and the
    // fields every read returns.
    static const QList<QPair<QString, bool>> defaults = {
        {QStringLiteral("mobile_push_all"), false}, {QStringLiteral("mention_email"), true},
        {QStringLiteral("mention_push"), true},     {QStringLiteral("dm_email"), false},
        {QStringLiteral("dm_push"), true},          {QStringLiteral("sound"), true},
        {QStringLiteral("desktop"), true}};
    return defaults;
}

void SettingsRoutes::install(RouteTable& table) {
    table.tenant(QStringLiteral("GET"), QStringLiteral("/notification-settings"),
                 [this](HttpRequest&, const TenantCaller& c) { return notifications(c); });
    table.tenant(
        QStringLiteral("PUT"), QStringLiteral("/notification-settings"),
        [this](HttpRequest& r, const TenantCaller& c) { return updateNotifications(r, c); });
    table.user(QStringLiteral("POST"), QStringLiteral("/api/mobile/dnd"),
               [this](HttpRequest& r, const Caller& c) { return dnd(r, c); });
    table.user(QStringLiteral("POST"), QStringLiteral("/api/mobile/presence"),
               [this](HttpRequest& r, const Caller& c) { return presence(r, c); });
    table.user(QStringLiteral("POST"), QStringLiteral("/api/mobile/push/register"),
               [this](HttpRequest& r, const Caller& c) { return registerPush(r, c); });
    table.user(QStringLiteral("DELETE"), QStringLiteral("/api/mobile/push/unregister"),
               [this](HttpRequest& r, const Caller& c) { return unregisterPush(r, c); });
}

HttpReply SettingsRoutes::notifications(const TenantCaller& caller) {
    const auto stored =
        context_.stores.settings.notificationSettings(caller.user.id, caller.tenant.id);
    QJsonObject settings;
    // A switch never stored takes its default; stored keys not in the list are not returned.
    for (const auto& [key, fallback] : notificationDefaults())
        settings.insert(key, stored.value(key, fallback));
    return HttpReply::json({{QStringLiteral("settings"), settings}});
}

HttpReply SettingsRoutes::updateNotifications(HttpRequest& request, const TenantCaller& caller) {
    const QJsonObject body = request.jsonBody();
    // An empty object, {}, has nothing to change and is rejected.
    if (body.isEmpty())
        throw HttpError::unprocessable(QStringLiteral("変更する設定がありません。"));
    QStringList known;
    for (const auto& entry : notificationDefaults())
        known.append(entry.first);
    // Check every key before changing any, so a bad one changes nothing.
    for (auto it = body.begin(); it != body.end(); ++it) {
        // Keys outside notificationDefaults are rejected, with the key cut to 64 characters in the
        // message.
        if (!known.contains(it.key()))
            throw HttpError::unprocessable(QStringLiteral("不明な設定です: ") + it.key().left(64));
        // requiredBool serves only as a check here; its result is not kept, and the writing pass
        // reads the value again with toBool.
        fields::requiredBool(body, it.key());
    }
    for (auto it = body.begin(); it != body.end(); ++it)
        context_.stores.settings.setNotificationSetting(caller.user.id, caller.tenant.id, it.key(),
                                                        it.value().toBool());
    // The reply is the full set of switches after the change, not just the keys sent.
    return notifications(caller);
}

HttpReply SettingsRoutes::dnd(HttpRequest& request, const Caller& caller) {
    // The range is 0 to 10080 minutes, that is, up to seven days.
    const qint64 minutes =
        fields::requiredInt(request.jsonBody(), QStringLiteral("minutes"), 0, 7 * 24 * 60);
    // 0 clears do-not-disturb: an empty text is stored and dnd_until is null. 90 gives the current
    // time plus 5400 seconds.
    const QString until =
        minutes == 0 ? QString() : Clock::format(context_.clock.now().addSecs(minutes * 60));
    context_.stores.users.setDndUntil(caller.user.id, until);
    return HttpReply::json(
        {{QStringLiteral("dnd_until"), until.isEmpty() ? QJsonValue() : QJsonValue(until)}});
}

HttpReply SettingsRoutes::presence(HttpRequest& request, const Caller& caller) {
    const QJsonObject body = request.jsonBody();
    // device_id is limited to 64 characters here but to 128 in registerPush.
    const QString device = fields::requiredText(body, QStringLiteral("device_id"), 64);
    const bool away = fields::requiredBool(body, QStringLiteral("away"));
    context_.stores.settings.reportPresence(caller.user.id, device, away, context_.clock.nowText());
    return HttpReply::json({{QStringLiteral("away"), away}});
}

HttpReply SettingsRoutes::registerPush(HttpRequest& request, const Caller& caller) {
    const QJsonObject body = request.jsonBody();
    const QString token = fields::requiredText(body, QStringLiteral("token"), 4096);
    const QString platform = fields::requiredText(body, QStringLiteral("platform"), 32);
    const QString device = fields::requiredText(body, QStringLiteral("device_id"), 128);
    // Absent or null: stored as an empty text (the column is NOT NULL).
    const QString version =
        fields::optionalText(body, QStringLiteral("app_version"), 64).value_or(QStringLiteral(""));
    const auto owner = context_.stores.settings.pushTokenOwner(token);
    // A token held by another user is refused with 409. The same user registering it again passes,
    // and the store is called once more.
    if (owner && *owner != caller.user.id)
        throw HttpError(409,
                        QStringLiteral("このプッシュトークンは別のユーザーが登録しています。"));
    context_.stores.settings.registerPushToken(caller.user.id, token, platform, device, version,
                                               context_.clock.nowText());
    return HttpReply::json({{QStringLiteral("registered"), true}});
}

HttpReply SettingsRoutes::unregisterPush(HttpRequest& request, const Caller& caller) {
    const QString token = fields::requiredText(request.jsonBody(), QStringLiteral("token"), 4096);
    // Only the caller's token is passed to the store, and the reply carries the store's result, so
    // the request succeeds either way.
    const bool removed = context_.stores.settings.unregisterPushToken(caller.user.id, token);
    return HttpReply::json({{QStringLiteral("unregistered"), removed}});
}

} // namespace velmio::devserver
