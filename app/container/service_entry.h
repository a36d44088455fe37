#pragma once

#include "container/entry.h"

#include <memory>

namespace velmio {

// Holds one service for the life of the container. When the service is a QObject
// with a `changed` signal (the session notifier), its changes are the entry's changes.
template <typename T> class ServiceEntry : public Entry {
public:
    ServiceEntry(ProviderContainer& container, std::unique_ptr<T> service)
        : Entry(container)
        , m_service(std::move(service)) {
        if constexpr (requires { &T::changed; })
            QObject::connect(m_service.get(), &T::changed, this, &Entry::changed);
    }

    T& value() const { return *m_service; }

private:
    std::unique_ptr<T> m_service;
};

} // namespace velmio
