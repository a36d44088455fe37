/*
 * Awaits the action and turns an escaping std::exception into a described message, which reaches
 * notify only if the owner still exists; other exception types are not caught here.
 */
#include "core/notify_on_failure.h"

#include "container/async_value.h"

namespace velmio {

QCoro::Task<> notifyOnFailure(QPointer<QObject> owner, QCoro::Task<> action, QString prefix,
                              std::function<void(const QString&)> notify) {
    try {
        co_await action;
    } catch (const std::exception&) {
        const QString error = describeError(std::current_exception());
        if (owner)
            notify(prefix + error);
    }
}

} // namespace velmio
