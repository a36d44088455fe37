/*
 * Defines a parameterless asynchronous provider whose entry is made once per container, keyed by
 * the provider's address.
 */
#pragma once

#include "container/async_entry.h"
#include "container/provider_container.h"

namespace velmio {

// An auto-disposed asynchronous entry without parameter.
template <typename T> class AsyncProvider {
public:
    using EntryType = AsyncEntry<T>;
    using Compute = typename EntryType::Compute;
    using Factory = Compute; // what ProviderContainer::overrideWith replaces
    using Seed = typename EntryType::Seed;

    explicit AsyncProvider(Compute compute, Seed seed = {})
        : m_compute(std::move(compute))
        , m_seed(std::move(seed)) {}

    EntryType& obtain(ProviderContainer& container) const {
        if (auto* entry = find(container))
            return *entry;
        // An override is consulted only when the entry is created; it replaces the computation but
        // not the seed.
        const auto* replaced = container.overrideFor(this);
        auto* entry = new EntryType(
            container, replaced ? std::any_cast<const Compute&>(*replaced) : m_compute, m_seed);
        container.adopt(this, entry);
        // The first start is generation 1, so the seed's kept value, if there is one, shows while
        // it loads.
        entry->start();
        return *entry;
    }
    EntryType* find(ProviderContainer& container) const {
        return container.findEntry<EntryType>(this);
    }
    static AsyncValue<T> valueOf(EntryType& entry) { return entry.value(); }

private:
    Compute m_compute;
    Seed m_seed;
};

} // namespace velmio
