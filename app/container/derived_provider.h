/*
 * Defines a provider for a synchronous value derived from other entries, made once per container
 * under the provider's address.
 */
#pragma once

#include "container/derived_entry.h"
#include "container/provider_container.h"

namespace velmio {

// A derived value: `compute` watches other entries through its Ref.
template <typename T> class DerivedProvider {
public:
    using EntryType = DerivedEntry<T>;
    using Compute = typename EntryType::Compute;

    explicit DerivedProvider(Compute compute)
        : m_compute(std::move(compute)) {}

    EntryType& obtain(ProviderContainer& container) const {
        if (auto* entry = find(container))
            return *entry;
        auto* entry = new EntryType(container, m_compute);
        container.adopt(this, entry);
        // Computes at once so the value is ready when obtain returns; a first result equal to T{}
        // emits no change.
        entry->recompute();
        return *entry;
    }
    EntryType* find(ProviderContainer& container) const {
        return container.findEntry<EntryType>(this);
    }
    static T valueOf(EntryType& entry) { return entry.value(); }

private:
    Compute m_compute;
};

} // namespace velmio
