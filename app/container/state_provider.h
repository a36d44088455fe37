#pragma once

#include "container/provider_container.h"
#include "container/state_entry.h"

namespace velmio {

// A state entry: starts from a fixed initial value and lives as long as the container.
template <typename T> class StateProvider {
public:
    using EntryType = StateEntry<T>;
    static constexpr bool livesForProcess = true;

    explicit StateProvider(T initial)
        : m_initial(std::move(initial)) {}

    EntryType& obtain(ProviderContainer& container) const {
        if (auto* entry = find(container))
            return *entry;
        auto* entry = new EntryType(container, m_initial);
        container.adopt(this, entry);
        return *entry;
    }
    EntryType* find(ProviderContainer& container) const {
        return container.findEntry<EntryType>(this);
    }
    static T valueOf(EntryType& entry) { return entry.value(); }

private:
    T m_initial;
};

} // namespace velmio
