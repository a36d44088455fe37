#pragma once

#include "models/chat_message.h"
#include "services/store/local_store.h"
#include "services/store/outbox_entry.h"

#include <QList>
#include <QObject>

#include <optional>

namespace velmio {

// The messages written while the server could not take them, per account and tenant, kept in
// the local store so that they survive a restart (without a store, for this run only). Entries
// keep the order they were written in; `OutboxDelivery` sends them.
class Outbox : public QObject {
    Q_OBJECT
public:
    explicit Outbox(LocalStore* store, QObject* parent = nullptr);

    QList<OutboxEntry> entries(const StoreKey& key);
    QList<OutboxEntry> entriesOf(const StoreKey& key, qint64 roomId);
    // Whether anything waits to be sent (refused entries wait for the user, not the server).
    bool hasWaiting(const StoreKey& key);

    // `attempted`: a send of it went out already, whose answer never came.
    OutboxEntry add(const StoreKey& key, qint64 roomId, const QString& body,
                    std::optional<qint64> quotedId, bool attempted = false);
    void markAttempted(const StoreKey& key, qint64 localId);
    // `mayHaveIt`: the failure came after the server could have taken the message (an answer
    // it sent but that could not be read), so a retry looks for it first.
    void markRefused(const StoreKey& key, qint64 localId, const QString& why,
                     bool mayHaveIt = false);
    // A refused entry waits to be sent again.
    void retry(const StoreKey& key, qint64 localId);
    // The server has it (`message`): it leaves the outbox for the room's timeline.
    void markSent(const StoreKey& key, qint64 localId, const ChatMessage& message);
    // Given up by the user.
    void remove(const StoreKey& key, qint64 localId);

Q_SIGNALS:
    // The outbox of `roomId` changed.
    void changed(qint64 roomId);
    // A message of the outbox reached the server.
    void sent(qint64 roomId, const velmio::ChatMessage& message);
    // Something was added or made to wait again: a delivery should run.
    void waiting();

private:
    std::optional<OutboxEntry> find(const StoreKey& key, qint64 localId);
    void save(const StoreKey& key, const OutboxEntry& entry);

    LocalStore* m_store;
    // Without a store: this run's entries.
    QList<std::pair<StoreKey, OutboxEntry>> m_memory;
};

} // namespace velmio
