/*
 * Records the entries a computation read and forwards each one's change to the owner's
 * dependencyChanged. Deactivating drops every watch, so a superseded computation stops listening
 * and stops keeping entries alive.
 */
#include "providers/dependencies.h"

#include "container/entry.h"

#include <algorithm>
#include <utility>

namespace velmio {

Dependencies::Dependencies(Entry* owner)
    : m_owner(owner) {}

void Dependencies::add(Entry& dependency) {
    // A self-dependency is skipped, so an owner's own change never triggers it again, and
    // duplicates are skipped below.
    if (!m_active || &dependency == m_owner)
        return;
    const bool known = std::any_of(m_handles.begin(), m_handles.end(),
                                   [&](const WatchHandle& h) { return h.entry() == &dependency; });
    if (known)
        return;
    WatchHandle handle(dependency);
    Entry* owner = m_owner;
    // The owner is the connection's context object, so Qt drops the connection if the owner is
    // destroyed first.
    handle.addConnection(QObject::connect(&dependency, &Entry::changed, owner,
                                          [owner] { owner->dependencyChanged(); }));
    m_handles.push_back(std::move(handle));
}

void Dependencies::deactivate() {
    m_active = false;
    // Released outside the member so a dispose that re-enters finds an empty list.
    auto handles = std::exchange(m_handles, {});
    handles.clear();
}

} // namespace velmio
