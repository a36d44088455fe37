#include "container/provider_container.h"

namespace velmio {

ProviderContainer::ProviderContainer(AppConfig config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config)) {}

ProviderContainer::~ProviderContainer() {
    m_shuttingDown = true;
    m_entries.clear();
    // Newest first: a service is made after the services its factory read, so those
    // outlive it.
    const auto entries = children();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        delete *it;
}

const std::any* ProviderContainer::overrideFor(const void* key) const {
    const auto it = m_overrides.constFind(key);
    return it == m_overrides.cend() ? nullptr : &it.value();
}

void ProviderContainer::adopt(const void* key, Entry* entry) {
    m_entries.insert(key, entry);
    entry->setForget([this, key, entry] {
        if (m_entries.value(key) == entry)
            m_entries.remove(key);
    });
}

} // namespace velmio
