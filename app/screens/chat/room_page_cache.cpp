#include "screens/chat/room_page_cache.h"

namespace velmio {

namespace {
constexpr int writePause = 1000; // milliseconds: a busy room writes once a second at most
} // namespace

RoomPageCache::RoomPageCache(LocalStore* store, StoreKey key, qint64 roomId, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_key(std::move(key))
    , m_roomId(roomId) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(writePause);
    connect(&m_timer, &QTimer::timeout, this, &RoomPageCache::writePending);
}

RoomPageCache::~RoomPageCache() {
    writePending();
}

std::optional<StoredPage> RoomPageCache::load() {
    return m_store ? m_store->page(m_key, m_roomId) : std::nullopt;
}

void RoomPageCache::saveSoon(StoredPage page) {
    // Only the newest page is kept: a long history scrolled back need not be copied each time.
    if (page.messages.size() > LocalStore::pageSize) {
        page.messages = page.messages.mid(page.messages.size() - LocalStore::pageSize);
        page.hasMore = true;
    }
    m_pending = std::move(page);
    m_timer.start();
}

void RoomPageCache::writePending() {
    m_timer.stop();
    if (m_store && m_pending)
        m_store->savePage(m_key, m_roomId, *std::exchange(m_pending, std::nullopt));
}

} // namespace velmio
