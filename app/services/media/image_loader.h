#pragma once

#include <QCache>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmio {

class PictureDiskCache;

// Fetches pictures (avatars, tenant logos) over http(s) and keeps a memory cache of them
// with a bound in bytes. Pictures are decoded (SVG or any raster format) and scaled down
// to `Limits::maxSide`, so each costs at most a fixed amount. The stored bearer token goes
// only to the API's own origin (same scheme, host and port); such a request never follows
// a redirect to another origin. A picture that fails or takes too long is remembered as
// failed for a while, so views keep their initial and do not ask again on every rebuild.
// Nothing here waits on the UI thread: callers get what the cache has and a call back.
// With a disk cache, a picture kept from an earlier run is handed over first and the
// network's answer then refreshes it (a failed refresh keeps the kept picture).
class ImageLoader : public QObject {
    Q_OBJECT
public:
    using TokenSource = std::function<QCoro::Task<std::optional<QString>>()>;
    using Delivery = std::function<void(const QPixmap&)>;

    struct Limits {
        qint64 cacheBytes = 32 * 1024 * 1024;
        qint64 maxDownloadBytes = 8 * 1024 * 1024;
        int maxSide = 256; // avatars and logos are drawn at most 80 pixels wide, twice for HiDPI
        std::chrono::milliseconds timeout{15'000};    // without any data
        std::chrono::milliseconds retryAfter{60'000}; // a failed address is asked again
    };

    ImageLoader(QUrl apiOrigin, TokenSource tokens, QObject* parent = nullptr);
    ImageLoader(QUrl apiOrigin, TokenSource tokens, Limits limits, QObject* parent = nullptr);

    // The loader that avatars and logos use; none until the container makes one.
    static ImageLoader* shared();
    static void setShared(ImageLoader* loader);

    void setDiskCache(std::shared_ptr<PictureDiskCache> disk) { m_disk = std::move(disk); }

    // The cached picture, or a null pixmap. On a miss the picture is fetched and, once
    // decoded, handed to `deliver` while `context` lives; a failure calls nothing, so the
    // caller keeps its fallback. A context waits once per address: asking again replaces
    // its callback.
    QPixmap request(const QUrl& url, QObject* context, Delivery deliver);
    QPixmap cached(const QUrl& url) const;
    bool isPending(const QUrl& url) const { return m_pending.contains(url); }
    bool hasFailed(const QUrl& url) const;

    bool sendsTokenTo(const QUrl& url) const;
    qint64 cachedBytes() const { return m_cache.totalCost(); }
    const Limits& limits() const { return m_limits; }

Q_SIGNALS:
    void loaded(const QUrl& url);
    void failed(const QUrl& url);

private:
    struct Waiter {
        QPointer<QObject> context;
        Delivery deliver;
    };

    void wait(const QUrl& url, QObject* context, Delivery deliver);
    void show(const QUrl& url, const QPixmap& picture);
    QCoro::Task<> fetch(QUrl url);
    void send(const QUrl& url, const std::optional<QString>& token);
    void finish(const QUrl& url, QNetworkReply* reply);
    void fail(const QUrl& url, const QString& reason);

    QUrl m_apiOrigin;
    TokenSource m_tokens;
    Limits m_limits;
    QNetworkAccessManager* m_network;
    QCache<QUrl, QPixmap> m_cache;
    QSet<QUrl> m_pending;
    QHash<QUrl, QList<Waiter>> m_waiters;
    QHash<QUrl, QDeadlineTimer> m_failedUntil;
    std::shared_ptr<PictureDiskCache> m_disk;
    QSet<QUrl> m_shownFromDisk; // refreshing a picture that the disk already gave
};

} // namespace velmio
