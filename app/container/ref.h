#pragma once

#include "providers/dependencies.h"

#include <memory>

namespace velmio {

class ProviderContainer;

// What a computation gets: `watch` makes the entry depend on another (a change there
// recomputes it), `read` only takes the value of an entry that lives for the process.
// A small value, safe to keep across the waits of an asynchronous computation.
class Ref {
public:
    Ref(ProviderContainer& container, std::shared_ptr<Dependencies> dependencies)
        : m_container(&container)
        , m_dependencies(std::move(dependencies)) {}

    template <typename P> decltype(auto) watch(const P& provider) const {
        auto& entry = provider.obtain(*m_container);
        m_dependencies->add(entry);
        return P::valueOf(entry);
    }

    template <typename P>
    requires P::livesForProcess decltype(auto) read(const P& provider) const {
        return P::valueOf(provider.obtain(*m_container));
    }

    ProviderContainer& container() const { return *m_container; }

private:
    ProviderContainer* m_container;
    std::shared_ptr<Dependencies> m_dependencies;
};

} // namespace velmio
