/*
 * Fetches one http or https picture within a time limit and a size bound, and reports through a
 * callback that runs once with the decoded image or a null one. The callback sits in a shared slot
 * used by three handlers on the reply (deadline, progress, finished); whichever settles first
 * empties it, so the others do nothing.
 */
#include "avatar_fetcher.h"

#include "core/log.h"

#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace velmio::host {

namespace {
constexpr LogTag log("[AppDelegate]");
}

AvatarFetcher::AvatarFetcher(std::chrono::milliseconds limit, QObject* parent)
    : QObject(parent)
    , m_limit(limit) {}

void AvatarFetcher::fetch(const QUrl& url, std::function<void(QImage)> done) {
    // Only web addresses: an avatar address from the server never reads a local file.
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        log(QStringLiteral("avatar fetch error: not a web address"));
        done({});
        return;
    }
    QNetworkRequest request(url);
    // Redirects are followed, except ones that go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    auto finish = std::make_shared<std::function<void(QImage)>>(std::move(done));
    // Runs the callback only the first time it is reached, and schedules the reply for deletion,
    // which also removes the deadline timer, its child.
    auto complete = [reply, finish](QImage image) {
        if (!*finish)
            return;
        auto callback = std::move(*finish);
        *finish = nullptr;
        reply->deleteLater();
        callback(std::move(image));
    };
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, complete] {
        log(QStringLiteral("avatar fetch error: timed out"));
        complete({});
        // Aborting makes the reply emit finished, whose handler finds the slot empty and returns.
        reply->abort();
    });
    deadline->start(m_limit);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, complete](qint64 received) {
        // Compared against the bytes received so far, so an answer without a stated length is
        // still cut off as soon as it passes 4 MiB.
        if (received <= maxBytes)
            return;
        log(QStringLiteral("avatar fetch error: too large"));
        complete({});
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, finish, complete] {
        if (!*finish)
            return; // already given up on (time limit, size)
        if (reply->error() != QNetworkReply::NoError) {
            log(QStringLiteral("avatar fetch error: ") + reply->errorString());
            complete({});
            return;
        }
        QImage image;
        if (!image.loadFromData(reply->readAll()))
            log(QStringLiteral("avatar fetch error: not a picture"));
        complete(std::move(image));
    });
}

} // namespace velmio::host
