/*
 * Serves pictures to views through request: a memory hit returns at once; otherwise the caller is
 * queued as a waiter and one fetch per address starts. fetch first reads the optional disk cache
 * and shows what it holds, then gets a token for the API origin and sends the request. finish
 * decodes the reply, and show stores it and delivers it. fail drops the waiters and marks the
 * address until retryAfter. m_pending, m_waiters, m_failedUntil and m_shownFromDisk are keyed by
 * address and are cleared on both outcomes.
 */
#include "services/media/image_loader.h"

#include "core/fire_and_forget.h"
#include "core/log.h"
#include "services/media/picture_decoder.h"
#include "services/media/picture_disk_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velmio {

namespace {

constexpr LogTag log("[ImageLoader]");
constexpr const char* tooLargeProperty = "velmioTooLarge";

QPointer<ImageLoader>& sharedInstance() {
    // A QPointer, so shared() gives null once the registered loader is destroyed.
    static QPointer<ImageLoader> loader;
    return loader;
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

int defaultPort(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

// Addresses may carry signed queries or credentials; the log shows neither.
QString shownAddress(const QUrl& url) {
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

qint64 costOf(const QPixmap& pixmap) {
    // Four bytes per pixel: a 256×256 picture costs 262,144, so the default 32 MiB bound holds 128
    // of them.
    return qint64(pixmap.width()) * pixmap.height() * 4;
}

} // namespace

ImageLoader* ImageLoader::shared() {
    return sharedInstance();
}

void ImageLoader::setShared(ImageLoader* loader) {
    sharedInstance() = loader;
}

ImageLoader::ImageLoader(QUrl apiOrigin, TokenSource tokens, QObject* parent)
    : ImageLoader(std::move(apiOrigin), std::move(tokens), Limits{}, parent) {}

ImageLoader::ImageLoader(QUrl apiOrigin, TokenSource tokens, Limits limits, QObject* parent)
    : QObject(parent)
    , m_apiOrigin(std::move(apiOrigin))
    , m_tokens(std::move(tokens))
    , m_limits(limits)
    , m_network(new QNetworkAccessManager(this))
    , m_cache(limits.cacheBytes) {}

bool ImageLoader::sendsTokenTo(const QUrl& url) const {
    if (!isWebAddress(url) || !isWebAddress(m_apiOrigin))
        return false;
    // Ports are compared after their defaults are filled in: an https address with no port counts
    // as 443, so it matches an origin that names 443.
    return url.scheme().compare(m_apiOrigin.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(m_apiOrigin.host(), Qt::CaseInsensitive) == 0 &&
           url.port(defaultPort(url)) == m_apiOrigin.port(defaultPort(m_apiOrigin));
}

QPixmap ImageLoader::cached(const QUrl& url) const {
    const QPixmap* picture = m_cache.object(url);
    return picture ? *picture : QPixmap();
}

bool ImageLoader::hasFailed(const QUrl& url) const {
    const auto found = m_failedUntil.constFind(url);
    return found != m_failedUntil.constEnd() && !found->hasExpired();
}

QPixmap ImageLoader::request(const QUrl& url, QObject* context, Delivery deliver) {
    if (const QPixmap* picture = m_cache.object(url))
        return *picture;
    if (hasFailed(url))
        return {};
    // The waiter is added before the pending check, so a second caller for an address already in
    // flight joins that fetch instead of starting another.
    if (context && deliver)
        wait(url, context, std::move(deliver));
    if (m_pending.contains(url))
        return {};
    // Only an expired mark can be left here, since a live one returned above.
    m_failedUntil.remove(url);
    if (!isWebAddress(url)) {
        fail(url, QStringLiteral("not an http(s) address"));
        return {};
    }
    m_pending.insert(url);
    fireAndForget(fetch(url), log);
    return {};
}

void ImageLoader::wait(const QUrl& url, QObject* context, Delivery deliver) {
    QList<Waiter>& waiters = m_waiters[url];
    for (Waiter& waiter : waiters) {
        if (waiter.context == context) {
            waiter.deliver = std::move(deliver);
            return;
        }
    }
    waiters.append({context, std::move(deliver)});
}

QCoro::Task<> ImageLoader::fetch(QUrl url) {
    // The loader can be destroyed while a co_await is suspended, so every resume checks `self`
    // before touching members.
    QPointer<ImageLoader> self(this);
    if (m_disk) {
        const QImage kept = co_await m_disk->readInBackground(url);
        if (!self)
            co_return;
        if (!kept.isNull()) {
            // The disk picture is shown, but the waiters stay, so they also get the network's
            // version; the mark lets fail keep the disk picture quietly.
            m_shownFromDisk.insert(url);
            show(url, QPixmap::fromImage(kept));
        }
    }
    std::optional<QString> token;
    if (sendsTokenTo(url) && m_tokens) {
        try {
            token = co_await m_tokens();
        } catch (...) {
            // A store that cannot be read: the picture goes without the token.
        }
        if (!self)
            co_return;
    }
    send(url, token);
}

void ImageLoader::send(const QUrl& url, const std::optional<QString>& token) {
    QNetworkRequest request(url);
    request.setTransferTimeout(int(m_limits.timeout.count()));
    request.setRawHeader("Accept", "image/svg+xml, image/*;q=0.9");
    if (token && !token->isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        // Redirected requests keep their headers, so the token must not leave the origin.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    QNetworkReply* reply = m_network->get(request);
    const qint64 maxBytes = m_limits.maxDownloadBytes;
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, maxBytes](qint64 received, qint64 total) {
                // Both the stated total and the running count are checked, so a server that states
                // no size is still cut once the count passes the bound.
                if (received > maxBytes || total > maxBytes) {
                    reply->setProperty(tooLargeProperty, true);
                    reply->abort();
                }
            });
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] { finish(url, reply); });
}

void ImageLoader::finish(const QUrl& url, QNetworkReply* reply) {
    reply->deleteLater();
    // This is checked before error() because the abort above also ends the reply with an error,
    // and the size is the reason to log.
    if (reply->property(tooLargeProperty).toBool()) {
        fail(url, QStringLiteral("larger than %1 bytes").arg(m_limits.maxDownloadBytes));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        fail(url, status.isValid() ? QStringLiteral("HTTP %1").arg(status.toInt())
                                   : reply->errorString());
        return;
    }
    const QByteArray contentType =
        reply->header(QNetworkRequest::ContentTypeHeader).toString().toLatin1();
    const QImage image = PictureDecoder::decode(reply->readAll(), contentType, m_limits.maxSide);
    if (image.isNull()) {
        fail(url, QStringLiteral("not a readable picture"));
        return;
    }
    // m_shownFromDisk goes before show and the waiters only after it, so every waiter gets the
    // fresh picture once and no entry lingers.
    m_pending.remove(url);
    m_shownFromDisk.remove(url);
    if (m_disk)
        m_disk->writeInBackground(url, image);
    show(url, QPixmap::fromImage(image));
    m_waiters.remove(url);
}

void ImageLoader::show(const QUrl& url, const QPixmap& picture) {
    // A picture above the whole bound is not kept, but those waiting still get it.
    m_cache.insert(url, new QPixmap(picture), costOf(picture));
    // The list is copied, so a callback that calls request again cannot change the list being
    // walked.
    const QList<Waiter> waiters = m_waiters.value(url);
    for (const Waiter& waiter : waiters) {
        if (waiter.context)
            waiter.deliver(picture);
    }
    Q_EMIT loaded(url);
}

void ImageLoader::fail(const QUrl& url, const QString& reason) {
    m_pending.remove(url);
    m_waiters.remove(url);
    if (m_shownFromDisk.remove(url)) {
        // The kept picture stays; the next run asks again.
        log(QStringLiteral("picture not refreshed: ") + shownAddress(url) + QStringLiteral(" (") +
            reason + QLatin1Char(')'));
        return;
    }
    // Expired marks go now and then, so the table stays as small as the live failures.
    m_failedUntil.removeIf(
        [](QHash<QUrl, QDeadlineTimer>::iterator entry) { return entry->hasExpired(); });
    // The address is not asked again until retryAfter passes; hasFailed and request read this
    // deadline.
    m_failedUntil.insert(url, QDeadlineTimer(m_limits.retryAfter));
    log(QStringLiteral("picture failed: ") + shownAddress(url) + QStringLiteral(" (") + reason +
        QLatin1Char(')'));
    Q_EMIT failed(url);
}

} // namespace velmio
