#pragma once

#include "container/entry.h"
#include "container/ref.h"

#include <functional>

namespace velmio {

// A synchronous value computed from the entries it watches; recomputed whenever one of
// them changes, announced only when the result differs. Lives while watched.
template <typename T> class DerivedEntry : public Entry {
public:
    using Compute = std::function<T(Ref)>;

    DerivedEntry(ProviderContainer& container, Compute compute)
        : Entry(container)
        , m_compute(std::move(compute)) {}

    const T& value() const { return m_value; }

    void recompute() {
        auto next = beginDependencies();
        T value = m_compute(Ref(container(), next));
        commitDependencies(std::move(next));
        if (value == m_value)
            return;
        m_value = std::move(value);
        Q_EMIT changed();
    }

    void invalidate() override {
        if (!isDisposed())
            recompute();
    }
    void dependencyChanged() override { invalidate(); }

protected:
    bool autoDisposes() const override { return true; }

private:
    Compute m_compute;
    T m_value{};
};

} // namespace velmio
