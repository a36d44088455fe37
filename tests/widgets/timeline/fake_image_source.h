/*
 * Stands in for the timeline's picture loader so a test decides when each picture arrives. request
 * records each URL with its token flag and marks an unseen one as loading. finish and fail settle
 * a URL and emit ready or failed. release drops the picture and state and notes the URL, and the
 * public maps let tests check all of this.
 */
#pragma once

#include "screens/chat/timeline/timeline_image_source.h"

#include <QHash>
#include <QSet>

namespace velmio::test {

// Pictures that arrive when the test says so; records what the view asked for and released.
class FakeImageSource : public TimelineImageSource {
public:
    using TimelineImageSource::TimelineImageSource;

    void request(const QUrl& url, bool withToken) override {
        requested.insert(url, withToken);
        if (!states.contains(url))
            states.insert(url, State::Loading);
    }
    // An unknown or released URL reads as Loading, never Failed, so a view asking again after a
    // release sees a pending picture.
    State state(const QUrl& url) const override { return states.value(url, State::Loading); }
    QPixmap pixmap(const QUrl& url) const override { return pixmaps.value(url); }
    void release(const QUrl& url) override {
        released.insert(url);
        pixmaps.remove(url);
        states.remove(url);
    }

    void finish(const QUrl& url, QSize size) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::darkCyan);
        pixmaps.insert(url, pixmap);
        states.insert(url, State::Ready);
        Q_EMIT ready(url);
    }
    void fail(const QUrl& url) {
        states.insert(url, State::Failed);
        Q_EMIT failed(url);
    }

    QHash<QUrl, bool> requested; // url → with token
    QHash<QUrl, State> states;
    QHash<QUrl, QPixmap> pixmaps;
    QSet<QUrl> released;
};

} // namespace velmio::test
