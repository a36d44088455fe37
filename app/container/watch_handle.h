#pragma once

#include <QMetaObject>
#include <QPointer>

#include <vector>

namespace velmio {

class Entry;

// Keeps an entry watched while it lives. Connections made through it end with it.
class WatchHandle {
public:
    WatchHandle() = default;
    explicit WatchHandle(Entry& entry);
    ~WatchHandle();
    WatchHandle(WatchHandle&& other) noexcept;
    WatchHandle& operator=(WatchHandle&& other) noexcept;
    WatchHandle(const WatchHandle&) = delete;
    WatchHandle& operator=(const WatchHandle&) = delete;

    Entry* entry() const { return m_entry; }
    void addConnection(QMetaObject::Connection connection);
    void reset();

private:
    QPointer<Entry> m_entry;
    std::vector<QMetaObject::Connection> m_connections;
};

} // namespace velmio
