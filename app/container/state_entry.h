#pragma once

#include "container/entry.h"

namespace velmio {

// A value that callers set directly. Watchers hear of it only when it really changes.
template <typename T> class StateEntry : public Entry {
public:
    StateEntry(ProviderContainer& container, T initial)
        : Entry(container)
        , m_value(std::move(initial)) {}

    const T& value() const { return m_value; }

    void set(T value) {
        if (value == m_value)
            return;
        m_value = std::move(value);
        Q_EMIT changed();
    }

private:
    T m_value;
};

} // namespace velmio
