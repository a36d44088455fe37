#include "services/media/image_loader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace velmio {

namespace {
int costOf(const QPixmap& pixmap) {
    return pixmap.width() * pixmap.height() * 4;
}
QPointer<ImageLoader>& sharedInstance() {
    static QPointer<ImageLoader> loader;
    return loader;
}
} // namespace

ImageLoader* ImageLoader::shared() {
    return sharedInstance();
}

void ImageLoader::setShared(ImageLoader* loader) {
    sharedInstance() = loader;
}

ImageLoader::ImageLoader(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this)) {}

QPixmap ImageLoader::pixmap(const QUrl& url) {
    if (const QPixmap* cached = m_cache.object(url))
        return *cached;
    if (!m_pending.contains(url) && !m_failed.contains(url))
        fetch(url);
    return {};
}

void ImageLoader::fetch(const QUrl& url) {
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_failed.insert(url, true);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(30'000);
    if (m_headers) {
        for (const auto& [name, value] : m_headers())
            request.setRawHeader(name, value);
    }
    m_pending.insert(url, true);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        m_pending.remove(url);
        QPixmap picture;
        if (reply->error() != QNetworkReply::NoError || !picture.loadFromData(reply->readAll())) {
            m_failed.insert(url, true);
            Q_EMIT failed(url);
            return;
        }
        m_cache.insert(url, new QPixmap(picture), costOf(picture));
        Q_EMIT loaded(url);
    });
}

} // namespace velmio
