#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velmio::test {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds defaultBound = 5s;

// Spins the event loop until `condition` holds or the bound passes.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds bound = defaultBound) {
    return QTest::qWaitFor(condition, static_cast<int>(bound.count()));
}

// Waits for the next emission of a signal, within a bound.
template <typename Object, typename Signal>
bool waitForSignal(Object* object, Signal signal, std::chrono::milliseconds bound = defaultBound) {
    QSignalSpy spy(object, signal);
    return spy.wait(static_cast<int>(bound.count()));
}

// Runs a task to completion on the event loop and returns its value; rethrows its error.
// Throws std::runtime_error when it has not finished within the bound. The state is
// shared, so a task that finishes after the bound touches nothing of the caller's.
template <typename T> T await(QCoro::Task<T> task, std::chrono::milliseconds bound = 10s) {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    [](QCoro::Task<T> inner, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            s->value.emplace(co_await inner);
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    }(std::move(task), state);
    if (!waitUntil([&] { return state->done; }, bound))
        throw std::runtime_error("task did not finish within its bound");
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->value);
}

inline void await(QCoro::Task<> task, std::chrono::milliseconds bound = 10s) {
    auto unit = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await inner;
        co_return true;
    };
    await(unit(std::move(task)), bound);
}

} // namespace velmio::test
