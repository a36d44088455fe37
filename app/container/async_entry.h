#pragma once

#include "container/async_value.h"
#include "container/entry.h"
#include "container/ref.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

namespace velmio {

// An asynchronous value that lives while watched. Each computation gets a generation;
// a result that arrives after a newer computation started, or after the entry was
// discarded, is dropped.
template <typename T> class AsyncEntry : public Entry {
public:
    using ValueType = T;
    using Compute = std::function<QCoro::Task<T>(Ref)>;
    // A value to show while the first computation runs (what was kept from before), or none.
    using Seed = std::function<std::optional<T>(ProviderContainer&)>;

    AsyncEntry(ProviderContainer& container, Compute compute, Seed seed = {})
        : Entry(container)
        , m_compute(std::move(compute))
        , m_seed(std::move(seed)) {}

    const AsyncValue<T>& value() const { return m_value; }

    // Computes the value; the previous one stays visible while loading. `reseed`: what it
    // depends on changed (another tenant, say), so the kept value for that, when there is
    // one, shows instead of the previous value.
    void start(bool reseed = false) {
        const int generation = ++m_generation;
        std::optional<T> kept =
            (generation == 1 || reseed) && m_seed ? m_seed(container()) : std::nullopt;
        if (kept)
            m_value = AsyncValue<T>::data(std::move(*kept)).reloading();
        else if (generation > 1)
            m_value = m_value.reloading();
        if (generation > 1)
            Q_EMIT changed();
        auto next = beginDependencies();
        auto task = m_compute(Ref(container(), next));
        commitDependencies(std::move(next));
        deliver(QPointer<AsyncEntry>(this), generation, std::move(task));
    }

    void invalidate() override {
        if (!isDisposed())
            start();
    }
    void dependencyChanged() override {
        if (!isDisposed())
            start(true);
    }

protected:
    bool autoDisposes() const override { return true; }

private:
    static QCoro::Task<> deliver(QPointer<AsyncEntry> self, int generation, QCoro::Task<T> task) {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        if (!self || self->isDisposed() || self->m_generation != generation)
            co_return;
        self->m_value = result ? AsyncValue<T>::data(std::move(*result))
                               : self->m_value.failed(std::move(error));
        Q_EMIT self->changed();
    }

    Compute m_compute;
    Seed m_seed;
    AsyncValue<T> m_value;
    int m_generation = 0;
};

} // namespace velmio
