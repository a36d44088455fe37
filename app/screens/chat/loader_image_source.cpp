/*
 * Adapts an `ImageLoader` to the timeline. `request` records the URLs it asks for in `m_asked`, so
 * each URL is loaded once and `ready` or `failed` is emitted only for the URLs this source asked
 * for. `state` and `pixmap` read the loader's cache and its failure memory directly.
 */
#include "screens/chat/loader_image_source.h"

#include "services/media/image_loader.h"

namespace velmio {

LoaderImageSource::LoaderImageSource(ImageLoader* loader, QObject* parent)
    : TimelineImageSource(parent)
    , m_loader(loader) {
    if (!loader)
        return;
    connect(loader, &ImageLoader::failed, this, [this](const QUrl& url) {
        // Loader failures for URLs this source never asked for, or has already settled, emit
        // nothing.
        if (m_asked.remove(url))
            Q_EMIT failed(url);
    });
}

void LoaderImageSource::request(const QUrl& url, bool) {
    if (!m_loader || !url.isValid()) {
        Q_EMIT failed(url);
        return;
    }
    // A URL that is already cached, or is still pending, needs nothing more. A cached URL emits no
    // `ready` here.
    if (!m_loader->cached(url).isNull() || m_asked.contains(url))
        return;
    if (m_loader->hasFailed(url)) { // remembered for a while: the loader would not ask again
        Q_EMIT failed(url);
        return;
    }
    m_asked.insert(url);
    m_loader->request(url, this, [this, url](const QPixmap&) {
        m_asked.remove(url);
        Q_EMIT ready(url);
    });
}

TimelineImageSource::State LoaderImageSource::state(const QUrl& url) const {
    if (!m_loader || m_loader->hasFailed(url))
        return State::Failed;
    return m_loader->cached(url).isNull() ? State::Loading : State::Ready;
}

QPixmap LoaderImageSource::pixmap(const QUrl& url) const {
    return m_loader ? m_loader->cached(url) : QPixmap();
}

void LoaderImageSource::release(const QUrl&) {}

} // namespace velmio
