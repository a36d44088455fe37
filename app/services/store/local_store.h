#pragma once

#include "models/chat_message.h"
#include "models/room.h"
#include "services/auth/auth_result.h"
#include "services/store/outbox_entry.h"
#include "services/store/store_database.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace velmio {

// Which signed-in account and tenant a store belongs to.
struct StoreKey {
    qint64 accountId = 0;
    QString tenant;

    bool operator==(const StoreKey&) const = default;
};

// What the store keeps of a room: its newest messages, oldest first.
struct StoredPage {
    QList<ChatMessage> messages;
    bool hasMore = true; // older messages exist at the server
};

// The local store: what the user last saw, per account and tenant, so that a start and a room
// opening can show it before the server answers, and so that it stays readable offline. One
// SQLite file per account and tenant under the user's data folder; the rooms' newest
// `pageSize` messages, for the `maxRooms` rooms opened most recently (the least recently
// opened go first), and the room and DM lists. Tokens never go in. Signing out removes the
// account's files. Records are kept as the server's JSON, read back through the same lenient
// readers.
class LocalStore : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 200;
    static constexpr int maxRooms = 100;
    enum class List { Rooms, Dms };

    // `folder` empty: no store (nothing is kept, nothing read back).
    explicit LocalStore(QString folder, QObject* parent = nullptr);
    bool isEnabled() const { return !m_folder.isEmpty(); }

    QString pathFor(const StoreKey& key) const;

    std::optional<StoredPage> page(const StoreKey& key, qint64 roomId);
    // Keeps the newest `pageSize` of `messages` as the room's page and notes it as opened now.
    void savePage(const StoreKey& key, qint64 roomId, const StoredPage& page);
    std::optional<QList<Room>> list(const StoreKey& key, List which);
    void saveList(const StoreKey& key, List which, const QList<Room>& rooms);

    // The outbox of messages not yet sent, oldest first (see Outbox).
    QList<OutboxEntry> outbox(const StoreKey& key);
    // Adds or replaces the entry of its local id; false when it could not be written.
    bool saveOutboxEntry(const StoreKey& key, const OutboxEntry& entry);
    void removeOutboxEntry(const StoreKey& key, qint64 localId);

    // The account signed in last (user and tenants), found without knowing who it is, for a
    // start with a stored session; none without a store or a readable record.
    std::optional<AuthResult> account() const;
    void saveAccount(const AppUser& user, const QList<Tenant>& tenants);

    // Deletes every store of the account (signing out), its account record with them.
    void removeAccount(qint64 accountId);

private:
    bool use(const StoreKey& key);
    void evictBeyond(int rooms);

    QString accountPath() const;

    QString m_folder;
    QByteArray m_savedAccount; // what the record holds, so an unchanged answer writes nothing
    std::optional<StoreKey> m_key;
    StoreDatabase m_database;
};

} // namespace velmio
