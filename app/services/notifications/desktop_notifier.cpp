/*
 * Connects the library to the host's notify channel through static functions and one process-wide
 * state: the tap handler and whether the channel's call handler has been installed.
 * ensureInitialized installs a handler that forwards onNotificationTap reports, as text maps, to
 * whatever handler is stored at that moment. show and isFocused are outgoing calls whose failures
 * are absorbed.
 */
#include "services/notifications/desktop_notifier.h"

#include "channel/method_channel.h"

namespace velmio {

namespace {

struct NotifierState {
    DesktopNotifier::TapHandler tap;
    bool initialized = false;
};

NotifierState& state() {
    static NotifierState s;
    return s;
}

} // namespace

void DesktopNotifier::ensureInitialized(const MethodChannel& notify) {
    if (state().initialized)
        return;
    // Set before installing, so repeated calls never install a second handler. A different channel
    // passed later is ignored.
    state().initialized = true;
    notify.setMethodCallHandler([](const MethodCall& call, MethodReply reply) {
        // Every call is acknowledged at once, unknown methods included, before its arguments are
        // checked.
        reply(MethodResult::success());
        if (call.method != QLatin1String("onNotificationTap") ||
            call.arguments.typeId() != QMetaType::QVariantMap)
            return;
        // The handler is read at tap time, so a handler set after initialisation still receives
        // taps.
        if (state().tap)
            state().tap(asTextMap(call.arguments.toMap()));
    });
}

void DesktopNotifier::setTapHandler(TapHandler handler) {
    state().tap = std::move(handler);
}

const DesktopNotifier::TapHandler& DesktopNotifier::tapHandler() {
    return state().tap;
}

QVariantMap DesktopNotifier::asTextMap(const QVariantMap& data) {
    QVariantMap text;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        text.insert(it.key(), it.value().toString());
    return text;
}

QCoro::Task<> DesktopNotifier::show(const MethodChannel& notify, QString title, QString body,
                                    std::optional<QString> iconUrl, QVariantMap payload) {
    const QVariantMap arguments{{QStringLiteral("title"), title},
                                {QStringLiteral("body"), body},
                                {QStringLiteral("sound"), soundName()},
                                {QStringLiteral("icon_url"), iconUrl.value_or(QString())},
                                {QStringLiteral("payload"), payload}};
    try {
        co_await notify.invokeMethod(QStringLiteral("show"), arguments);
    } catch (...) {
        // A notification is a courtesy: nothing to tell the user when it cannot be shown.
    }
}

QCoro::Task<bool> DesktopNotifier::isFocused(const MethodChannel& notify) {
    try {
        const QVariant answer = co_await notify.invokeMethod(QStringLiteral("isFocused"));
        // Any answer other than a boolean counts as not focused. Only a thrown error counts as
        // focused.
        co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
    } catch (...) {
        co_return true;
    }
}

} // namespace velmio
