#pragma once

#include "config/app_config.h"
#include "container/entry.h"
#include "container/watched.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <any>
#include <stdexcept>

namespace velmio {

// The one container of shared services and data sources. Entries are made on first
// use from the provider definitions (constants such as `roomsProvider`), which are the
// keys. Only the UI thread uses it.
class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(AppConfig config, QObject* parent = nullptr);
    ~ProviderContainer() override;

    const AppConfig& config() const { return m_config; }

    // The value of an entry that lives for the process (service or state).
    template <typename P>
    requires P::livesForProcess decltype(auto) read(const P& provider) {
        return P::valueOf(provider.obtain(*this));
    }

    // Keeps the entry alive and gives its value and its change signal.
    template <typename P> Watched<typename P::EntryType> watch(const P& provider) {
        return Watched<typename P::EntryType>(provider.obtain(*this));
    }

    template <typename P, typename V> void set(const P& provider, V&& value) {
        provider.obtain(*this).set(std::forward<V>(value));
    }

    // Recomputes the entry at once when it exists; otherwise it is computed when next watched.
    template <typename P> void invalidate(const P& provider) {
        if (auto* entry = provider.find(*this))
            entry->invalidate();
    }

    // Watches an asynchronous entry until it has a settled value and returns it.
    template <typename P> QCoro::Task<typename P::EntryType::ValueType> future(P provider) {
        auto watched = watch(provider);
        while (watched.alive() && watched.value().isLoading())
            co_await qCoro(static_cast<Entry*>(watched.entryPointer()), &Entry::changed);
        if (!watched.alive())
            throw std::runtime_error("container closed while waiting");
        co_return watched.value().require();
    }

    // Replaces a service's factory before its first use (tests, command-line tool).
    template <typename P> void overrideWith(const P& provider, typename P::Factory factory) {
        m_overrides.insert(&provider, std::any(std::move(factory)));
    }
    const std::any* overrideFor(const void* key) const;

    // Registry used by the provider kinds.
    template <typename E> E* findEntry(const void* key) const {
        return static_cast<E*>(m_entries.value(key));
    }
    void adopt(const void* key, Entry* entry);
    bool isShuttingDown() const { return m_shuttingDown; }

private:
    AppConfig m_config;
    QHash<const void*, Entry*> m_entries;
    QHash<const void*, std::any> m_overrides;
    bool m_shuttingDown = false;
};

} // namespace velmio
