#pragma once

#include "container/provider_container.h"
#include "container/stream_entry.h"

#include <functional>

namespace velmio {

// A stream entry: `subscribe` pushes the first item (if there is one yet) and forwards
// every later one, with the entry as the context of its connections.
template <typename T> class StreamProvider {
public:
    using EntryType = StreamEntry<T>;
    using Subscribe = std::function<void(ProviderContainer&, EntryType&)>;
    static constexpr bool livesForProcess = true;

    explicit StreamProvider(Subscribe subscribe)
        : m_subscribe(std::move(subscribe)) {}

    EntryType& obtain(ProviderContainer& container) const {
        if (auto* entry = find(container))
            return *entry;
        auto* entry = new EntryType(container);
        container.adopt(this, entry);
        m_subscribe(container, *entry);
        return *entry;
    }
    EntryType* find(ProviderContainer& container) const {
        return container.findEntry<EntryType>(this);
    }
    static AsyncValue<T> valueOf(EntryType& entry) { return entry.value(); }

private:
    Subscribe m_subscribe;
};

} // namespace velmio
