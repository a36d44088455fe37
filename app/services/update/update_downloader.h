#pragma once

#include "services/update/update_cancel_token.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

namespace velmio {

// A plain HTTP client of its own for update files: no base address, no token, no hooks.
// Failures throw UpdateError (DownloadCancelled when the token was cancelled).
class UpdateDownloader {
public:
    using Progress = std::function<void(double fraction)>;

    explicit UpdateDownloader(QPointer<UpdateCancelToken> cancel);

    // Streams `url` into `path`; `onProgress` gets received ÷ total when the total is known.
    QCoro::Task<> toFile(QUrl url, QString path, Progress onProgress);
    // A small file into memory; more than `maxBytes` fails.
    QCoro::Task<QByteArray> toMemory(QUrl url, qint64 maxBytes);

private:
    // Deleted through the event loop: a reply's last signals may still be on the stack when
    // the caller lets this downloader go.
    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };
    std::unique_ptr<QNetworkAccessManager, DeleteLater> m_network;
    QPointer<UpdateCancelToken> m_cancel;
};

} // namespace velmio
