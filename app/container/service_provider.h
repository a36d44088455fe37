#pragma once

#include "container/provider_container.h"
#include "container/service_entry.h"

#include <functional>
#include <memory>

namespace velmio {

// A service: made once on first use, lives as long as the container.
template <typename T> class ServiceProvider {
public:
    using EntryType = ServiceEntry<T>;
    using Factory = std::function<std::unique_ptr<T>(ProviderContainer&)>;
    static constexpr bool livesForProcess = true;

    explicit ServiceProvider(Factory factory)
        : m_factory(std::move(factory)) {}

    EntryType& obtain(ProviderContainer& container) const {
        if (auto* entry = find(container))
            return *entry;
        const auto* replaced = container.overrideFor(this);
        const Factory& factory = replaced ? std::any_cast<const Factory&>(*replaced) : m_factory;
        // The service is made first, so the services it reads are older and outlive it.
        auto service = factory(container);
        auto* entry = new EntryType(container, std::move(service));
        container.adopt(this, entry);
        return *entry;
    }
    EntryType* find(ProviderContainer& container) const {
        return container.findEntry<EntryType>(this);
    }
    static T& valueOf(EntryType& entry) { return entry.value(); }

private:
    Factory m_factory;
};

} // namespace velmio
