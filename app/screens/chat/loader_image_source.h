#pragma once

#include "screens/chat/timeline/timeline_image_source.h"

#include <QPointer>
#include <QSet>

namespace velmio {

class ImageLoader;

// The timeline's pictures from an `ImageLoader`. The loader itself adds the stored token only
// for the API's origin (where attachments live), so `withToken` asks for nothing more.
class LoaderImageSource : public TimelineImageSource {
    Q_OBJECT
public:
    explicit LoaderImageSource(ImageLoader* loader, QObject* parent = nullptr);

    void request(const QUrl& url, bool withToken) override;
    State state(const QUrl& url) const override;
    QPixmap pixmap(const QUrl& url) const override;
    // The loader's cache is bounded in bytes and drops what it must by itself.
    void release(const QUrl& url) override;

private:
    QPointer<ImageLoader> m_loader;
    QSet<QUrl> m_asked;
};

} // namespace velmio
