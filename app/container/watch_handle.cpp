/*
 * Each handle holds one retain of an entry: construction retains it, reset drops the connections
 * and releases it, and a move hands both over and leaves the source empty.
 */
#include "container/watch_handle.h"

#include "container/entry.h"

#include <utility>

namespace velmio {

WatchHandle::WatchHandle(Entry& entry)
    : m_entry(&entry) {
    entry.retain();
}

WatchHandle::~WatchHandle() {
    reset();
}

WatchHandle::WatchHandle(WatchHandle&& other) noexcept
    : m_entry(std::exchange(other.m_entry, nullptr))
    , m_connections(std::exchange(other.m_connections, {})) {}

WatchHandle& WatchHandle::operator=(WatchHandle&& other) noexcept {
    if (this != &other) {
        // This handle's own entry is dropped first, so its retain is not leaked when it takes the
        // other's.
        reset();
        m_entry = std::exchange(other.m_entry, nullptr);
        m_connections = std::exchange(other.m_connections, {});
    }
    return *this;
}

void WatchHandle::addConnection(QMetaObject::Connection connection) {
    m_connections.push_back(std::move(connection));
}

void WatchHandle::reset() {
    for (const auto& connection : m_connections)
        QObject::disconnect(connection);
    m_connections.clear();
    // The exchange empties the handle, so a second reset releases nothing, and an entry already
    // destroyed reads as null here and is not released.
    if (auto* entry = std::exchange(m_entry, nullptr).data())
        entry->release();
}

} // namespace velmio
