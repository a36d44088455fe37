/*
 * Merges the entries the local store holds with those kept in memory, for one account and tenant
 * at a time. Each change looks up its entry through `entries`, edits a copy and hands it to
 * `save`. `save` writes to the store and falls back to memory when the store is off or refuses the
 * write.
 */
#include "services/store/outbox.h"

#include "core/log.h"

#include <algorithm>

namespace velmio {

namespace {

constexpr LogTag log("[Outbox]");

} // namespace

Outbox::Outbox(LocalStore* store, QObject* parent)
    : QObject(parent)
    , m_store(store) {}

QList<OutboxEntry> Outbox::entries(const StoreKey& key) {
    QList<OutboxEntry> entries = m_store->isEnabled() ? m_store->outbox(key) : QList<OutboxEntry>();
    // A memory copy wins over a stored row with the same local id.
    for (const auto& [owner, entry] : m_memory) {
        if (owner != key)
            continue;
        entries.removeIf([&](const OutboxEntry& e) { return e.localId == entry.localId; });
        entries << entry;
    }
    // Sorted by local id, so the list is in writing order and `add` can take the last id.
    std::sort(entries.begin(), entries.end(),
              [](const OutboxEntry& a, const OutboxEntry& b) { return a.localId < b.localId; });
    return entries;
}

QList<OutboxEntry> Outbox::entriesOf(const StoreKey& key, qint64 roomId) {
    QList<OutboxEntry> all = entries(key);
    all.removeIf([roomId](const OutboxEntry& entry) { return entry.roomId != roomId; });
    return all;
}

bool Outbox::hasWaiting(const StoreKey& key) {
    const QList<OutboxEntry> all = entries(key);
    return std::any_of(all.cbegin(), all.cend(),
                       [](const OutboxEntry& entry) { return !entry.isFailed(); });
}

OutboxEntry Outbox::add(const StoreKey& key, qint64 roomId, const QString& body,
                        std::optional<qint64> quotedId, bool attempted) {
    const QList<OutboxEntry> all = entries(key);
    OutboxEntry entry;
    // One more than the highest id of this key: with ids 3 and 7, the new entry gets 8; an empty
    // outbox starts at 1.
    entry.localId = all.isEmpty() ? 1 : all.last().localId + 1;
    entry.roomId = roomId;
    entry.body = body;
    entry.quotedId = quotedId;
    entry.writtenAt = QDateTime::currentDateTimeUtc();
    entry.attempted = attempted;
    save(key, entry);
    log(QStringLiteral("room %1: message %2 waits to be sent").arg(roomId).arg(entry.localId));
    Q_EMIT changed(roomId);
    Q_EMIT waiting();
    return entry;
}

void Outbox::markAttempted(const StoreKey& key, qint64 localId) {
    if (auto entry = find(key, localId); entry && !entry->attempted) {
        entry->attempted = true;
        save(key, *entry);
    }
}

void Outbox::markRefused(const StoreKey& key, qint64 localId, const QString& why, bool mayHaveIt) {
    if (auto entry = find(key, localId)) {
        entry->error = why;
        // The flag stays set only when it was already set and the server may have the message; any
        // other combination clears it.
        entry->attempted = entry->attempted && mayHaveIt;
        save(key, *entry);
        log(QStringLiteral("room %1: message %2 refused: %3")
                .arg(entry->roomId)
                .arg(localId)
                .arg(why));
        Q_EMIT changed(entry->roomId);
    }
}

void Outbox::retry(const StoreKey& key, qint64 localId) {
    // Only a refused entry is retried; clearing its error makes `hasWaiting` count it again.
    if (auto entry = find(key, localId); entry && entry->isFailed()) {
        entry->error.reset();
        save(key, *entry);
        Q_EMIT changed(entry->roomId);
        Q_EMIT waiting();
    }
}

void Outbox::markSent(const StoreKey& key, qint64 localId, const ChatMessage& message) {
    const auto entry = find(key, localId);
    if (!entry)
        return;
    // `sent` goes out before the removal, whose own `changed` then shows the room's outbox without
    // the entry.
    Q_EMIT sent(entry->roomId, message);
    remove(key, localId);
}

void Outbox::remove(const StoreKey& key, qint64 localId) {
    const auto entry = find(key, localId);
    if (!entry)
        return;
    // Deleted from both places, since an entry may sit in either.
    if (m_store->isEnabled())
        m_store->removeOutboxEntry(key, localId);
    m_memory.removeIf(
        [&](const auto& kept) { return kept.first == key && kept.second.localId == localId; });
    Q_EMIT changed(entry->roomId);
}

std::optional<OutboxEntry> Outbox::find(const StoreKey& key, qint64 localId) {
    for (const OutboxEntry& entry : entries(key)) {
        if (entry.localId == localId)
            return entry;
    }
    return std::nullopt;
}

void Outbox::save(const StoreKey& key, const OutboxEntry& entry) {
    // A store that refuses the write (disk full) still leaves the message in this run's
    // outbox rather than losing it.
    if (m_store->isEnabled() && m_store->saveOutboxEntry(key, entry))
        return;
    // An entry already in memory is updated in place, so each key and local id appears there once.
    for (auto& kept : m_memory) {
        if (kept.first == key && kept.second.localId == entry.localId) {
            kept.second = entry;
            return;
        }
    }
    m_memory.append({key, entry});
}

} // namespace velmio
