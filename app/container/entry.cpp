/*
 * Implements an entry's watcher count, its dependency swapping and its disposal.
 */
#include "container/entry.h"

#include "container/provider_container.h"
#include "providers/dependencies.h"

namespace velmio {

Entry::Entry(ProviderContainer& container)
    : QObject(&container)
    , m_container(&container) {}

Entry::~Entry() {
    if (m_dependencies)
        m_dependencies->deactivate();
}

// The count never goes below zero, and disposal happens once, only for auto-disposing kinds.
void Entry::release() {
    if (m_watchers > 0)
        --m_watchers;
    if (m_watchers == 0 && autoDisposes() && !m_disposed)
        dispose();
}

std::shared_ptr<Dependencies> Entry::beginDependencies() {
    return std::make_shared<Dependencies>(this);
}

void Entry::commitDependencies(std::shared_ptr<Dependencies> next) {
    auto previous = std::exchange(m_dependencies, std::move(next));
    if (previous)
        previous->deactivate();
}

void Entry::dispose() {
    m_disposed = true;
    // During container shutdown the container clears its registry and deletes its children itself,
    // so only the flag is set.
    if (m_container->isShuttingDown())
        return;
    // exchange empties m_forget before calling it, so the unregistration runs at most once.
    if (m_forget)
        std::exchange(m_forget, {})();
    commitDependencies(nullptr);
    // Deferred: the entry may be inside one of its own signal emissions.
    deleteLater();
}

} // namespace velmio
