#pragma once

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace velmio {

// Fetches pictures (avatars, tenant logos) once and keeps a bounded cache of them.
// Only http and https addresses are fetched.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    // Headers added to every picture request (the bearer token, for example).
    using HeaderProvider = std::function<QList<QPair<QByteArray, QByteArray>>()>;

    explicit ImageLoader(QObject* parent = nullptr);

    void setHeaderProvider(HeaderProvider provider) { m_headers = std::move(provider); }

    // The loader that avatars and logos use; none until the root installs one.
    static ImageLoader* shared();
    static void setShared(ImageLoader* loader);

    // The cached picture, or a null pixmap; a miss starts a fetch that ends in
    // `loaded` or `failed`.
    QPixmap pixmap(const QUrl& url);
    bool hasFailed(const QUrl& url) const { return m_failed.contains(url); }

Q_SIGNALS:
    void loaded(const QUrl& url);
    void failed(const QUrl& url);

private:
    void fetch(const QUrl& url);

    QNetworkAccessManager* m_network;
    HeaderProvider m_headers;
    QCache<QUrl, QPixmap> m_cache{64 * 1024 * 1024};
    QHash<QUrl, bool> m_pending;
    QHash<QUrl, bool> m_failed;
};

} // namespace velmio
