#pragma once

#include "container/watch_handle.h"

#include <vector>

namespace velmio {

class Entry;

// The entries one computation watched. Each is kept alive, and a change of any of them
// tells the owner. Once replaced by a newer computation's set, it holds nothing and
// ignores late additions from a computation that is still running.
class Dependencies {
public:
    explicit Dependencies(Entry* owner);

    void add(Entry& dependency);
    void deactivate();
    bool isActive() const { return m_active; }

private:
    Entry* m_owner;
    std::vector<WatchHandle> m_handles;
    bool m_active = true;
};

} // namespace velmio
