#pragma once

#include "core/log.h"

#include <QCoroTask>

#include <exception>

namespace velmio {

// Runs a task that nobody awaits. Whatever escapes it is logged under the given tag
// and dropped: an exception never reaches std::terminate.
inline void fireAndForget(QCoro::Task<> task, LogTag log) {
    [](QCoro::Task<> inner, LogTag tag) -> QCoro::Task<> {
        try {
            co_await inner;
        } catch (const std::exception& e) {
            tag(QStringLiteral("background task failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            tag(QStringLiteral("background task failed"));
        }
    }(std::move(task), log);
}

} // namespace velmio
