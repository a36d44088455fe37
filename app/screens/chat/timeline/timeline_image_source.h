#pragma once

#include <QObject>
#include <QPixmap>
#include <QUrl>

namespace velmio {

// Where the timeline gets its pictures: the view never fetches anything itself. An
// implementation adds the user's token to the request when asked to, reports the end of each
// load with `ready` or `failed`, and may drop a released picture from memory.
class TimelineImageSource : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, Ready, Failed };

    using QObject::QObject;

    // Starts loading unless the picture is there or under way; withToken adds the bearer token.
    virtual void request(const QUrl& url, bool withToken) = 0;
    virtual State state(const QUrl& url) const = 0;
    virtual QPixmap pixmap(const QUrl& url) const = 0;
    // The view shows the picture nowhere near the screen any more.
    virtual void release(const QUrl& url) = 0;

Q_SIGNALS:
    void ready(const QUrl& url);
    void failed(const QUrl& url);
};

} // namespace velmio
