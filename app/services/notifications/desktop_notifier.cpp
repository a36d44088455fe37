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
    state().initialized = true;
    notify.setMethodCallHandler([](const MethodCall& call, MethodReply reply) {
        if (call.method != QLatin1String("onNotificationTap")) {
            reply(MethodResult::notImplemented());
            return;
        }
        if (state().tap)
            state().tap(call.arguments.toMap());
        reply(MethodResult::success());
    });
}

void DesktopNotifier::setTapHandler(TapHandler handler) {
    state().tap = std::move(handler);
}

const DesktopNotifier::TapHandler& DesktopNotifier::tapHandler() {
    return state().tap;
}

} // namespace velmio
