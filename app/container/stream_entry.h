#pragma once

#include "container/async_value.h"
#include "container/entry.h"

namespace velmio {

// The latest item of a stream; loading until the first one. Lives as long as the container.
template <typename T> class StreamEntry : public Entry {
public:
    using ValueType = T;
    using Entry::Entry;

    const AsyncValue<T>& value() const { return m_value; }

    void push(T item) {
        m_value = AsyncValue<T>::data(std::move(item));
        Q_EMIT changed();
    }

private:
    AsyncValue<T> m_value;
};

} // namespace velmio
