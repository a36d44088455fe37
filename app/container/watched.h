#pragma once

#include "container/entry.h"
#include "container/watch_handle.h"

#include <QPointer>

#include <utility>

namespace velmio {

// What `watch` gives back: keeps the entry alive, reads its value and reports its
// changes to a slot that runs only while its context object lives.
template <typename E> class Watched {
public:
    explicit Watched(E& entry)
        : m_handle(entry)
        , m_entry(&entry) {}

    decltype(auto) value() const { return m_entry->value(); }
    E& entry() const { return *m_entry; }
    E* entryPointer() const { return m_entry.data(); }
    bool alive() const { return !m_entry.isNull(); }

    template <typename Slot> void onChange(const QObject* context, Slot&& slot) {
        m_handle.addConnection(QObject::connect(static_cast<Entry*>(m_entry.data()),
                                                &Entry::changed, context,
                                                std::forward<Slot>(slot)));
    }

private:
    WatchHandle m_handle;
    QPointer<E> m_entry;
};

} // namespace velmio
