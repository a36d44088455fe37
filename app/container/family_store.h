#pragma once

#include "container/async_entry.h"

#include <QHash>

namespace velmio {

// The members of one family inside a container, by parameter. Lives with the container;
// members come and go as they are watched.
template <typename T, typename P> class FamilyStore : public Entry {
public:
    using Entry::Entry;

    AsyncEntry<T>* member(const P& param) const { return m_members.value(param); }

    AsyncEntry<T>* add(const P& param, typename AsyncEntry<T>::Compute compute) {
        auto* entry = new AsyncEntry<T>(container(), std::move(compute));
        m_members.insert(param, entry);
        entry->setForget([this, param, entry] {
            if (m_members.value(param) == entry)
                m_members.remove(param);
        });
        return entry;
    }

    qsizetype size() const { return m_members.size(); }

private:
    QHash<P, AsyncEntry<T>*> m_members;
};

} // namespace velmio
