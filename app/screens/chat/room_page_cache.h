#pragma once

#include "services/store/local_store.h"

#include <QPointer>
#include <QTimer>

#include <optional>

namespace velmio {

// One open room's page in the local store: read once when the room opens, so the timeline can
// show it before the server answers, and written back (newest page only, a second after the
// last change, and when the room closes) so the next opening starts from it.
class RoomPageCache : public QObject {
    Q_OBJECT
public:
    RoomPageCache(LocalStore* store, StoreKey key, qint64 roomId, QObject* parent = nullptr);
    ~RoomPageCache() override;

    std::optional<StoredPage> load();
    // Keeps `page` to be written after a pause; a later call replaces it.
    void saveSoon(StoredPage page);

private:
    void writePending();

    QPointer<LocalStore> m_store;
    StoreKey m_key;
    qint64 m_roomId;
    std::optional<StoredPage> m_pending;
    QTimer m_timer;
};

} // namespace velmio
