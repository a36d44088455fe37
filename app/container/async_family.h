/*
 * Provides parameterised asynchronous providers: calling a family with a parameter gives a
 * FamilyMember that the container and Ref use like any provider. The family's address keys one
 * FamilyStore in the container, and each parameter keys one AsyncEntry in that store, made and
 * started on first obtain and removed from the store when it is disposed.
 */
#pragma once

#include "container/family_store.h"
#include "container/provider_container.h"

#include <functional>

namespace velmio {

template <typename T, typename P> class AsyncFamily;

// One parameter value of a family, used like a provider: `watch(roomDetailProvider(id))`.
template <typename T, typename P> struct FamilyMember {
    using EntryType = AsyncEntry<T>;

    // A raw pointer, so the family must outlive every member value made from it.
    const AsyncFamily<T, P>* family;
    P param;

    EntryType& obtain(ProviderContainer& container) const {
        return family->obtain(container, param);
    }
    EntryType* find(ProviderContainer& container) const { return family->find(container, param); }
    static AsyncValue<T> valueOf(EntryType& entry) { return entry.value(); }
};

// Auto-disposed asynchronous entries keyed by a parameter (needs == and qHash); equal
// parameters share one entry.
template <typename T, typename P> class AsyncFamily {
public:
    using Compute = std::function<QCoro::Task<T>(Ref, P)>;
    using Store = FamilyStore<T, P>;

    explicit AsyncFamily(Compute compute)
        : m_compute(std::move(compute)) {}

    FamilyMember<T, P> operator()(P param) const { return {this, std::move(param)}; }

    AsyncEntry<T>& obtain(ProviderContainer& container, const P& param) const {
        auto& members = store(container);
        if (auto* entry = members.member(param))
            return *entry;
        // The lambda holds its own copy of the parameter; the entry gets no seed, and no override
        // is looked up.
        auto* entry = members.add(param, [compute = m_compute, param](Ref ref) {
            return compute(std::move(ref), param);
        });
        entry->start();
        return *entry;
    }

    // Creates nothing: with no store or no member yet it returns null.
    AsyncEntry<T>* find(ProviderContainer& container, const P& param) const {
        auto* members = container.findEntry<Store>(this);
        return members ? members->member(param) : nullptr;
    }

    Store& store(ProviderContainer& container) const {
        if (auto* members = container.findEntry<Store>(this))
            return *members;
        auto* members = new Store(container);
        container.adopt(this, members);
        return *members;
    }

private:
    Compute m_compute;
};

} // namespace velmio
