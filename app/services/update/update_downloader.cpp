/*
 * Downloads update files over HTTP with its own network manager, either streamed into a file or
 * held in memory up to a size limit. Both coroutines start a GET, connect the reply to the cancel
 * token, await the end of the reply and then turn its state into an UpdateError. A missing token
 * aborts the transfer at once, so it ends as cancelled. Replies are deleted through the event loop
 * once the coroutine leaves.
 */
#include "services/update/update_downloader.h"

#include "services/update/update_error.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace velmio {

namespace {

// Qt ends a transfer that moves no data for 30 s, and it then fails with a network error.
constexpr int stallLimitMs = 30'000;

// The deleter of ReplyHandle, which runs when the coroutine ends by return or by throw.
struct ReplyDelete {
    void operator()(QNetworkReply* reply) const {
        reply->disconnect(); // its handlers refer to the finished coroutine's locals
        reply->deleteLater();
    }
};
using ReplyHandle = std::unique_ptr<QNetworkReply, ReplyDelete>;

// Checks run in a fixed order: first cancellation (including the abort a token causes), then any
// HTTP status outside 200–299 (e.g. 404 gives "HTTP 404"), then any other network error. Status 0
// means no HTTP status arrived, and the status check is skipped.
void throwIfFailed(QNetworkReply& reply, bool cancelled) {
    if (cancelled || reply.error() == QNetworkReply::OperationCanceledError)
        throw UpdateError(UpdateError::Kind::DownloadCancelled,
                          QStringLiteral("ダウンロードを キャンセルしました"));
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299))
        throw UpdateError::failed(QStringLiteral("HTTP ") + QString::number(status));
    if (reply.error() != QNetworkReply::NoError)
        throw UpdateError::failed(reply.errorString());
}

// A cancelled token, or one that is gone with its dialog, stops the transfer.
void watchCancel(const QPointer<UpdateCancelToken>& cancel, QNetworkReply* reply) {
    // Without a token there is nothing to connect; the callers abort such a transfer themselves.
    if (!cancel)
        return;
    // The reply is the context of both connections, so they go away when the reply is deleted.
    QObject::connect(cancel.data(), &UpdateCancelToken::cancelled, reply, &QNetworkReply::abort);
    QObject::connect(cancel.data(), &QObject::destroyed, reply, &QNetworkReply::abort);
}

} // namespace

UpdateDownloader::UpdateDownloader(QPointer<UpdateCancelToken> cancel)
    : m_network(std::make_unique<QNetworkAccessManager>().release())
    , m_cancel(std::move(cancel)) {}

QCoro::Task<> UpdateDownloader::toFile(QUrl url, QString path, Progress onProgress) {
    QFile file(path);
    // Truncate drops any earlier partial file at the same path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UpdateError::failed(QStringLiteral("cannot write ") + path);
    QNetworkRequest request(url);
    request.setTransferTimeout(stallLimitMs);
    ReplyHandle reply(m_network->get(request));
    bool writeFailed = false;
    // Each chunk goes straight to disk. On the first short write the transfer is aborted once, and
    // writeFailed later decides which error is thrown.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size() && !writeFailed) {
            writeFailed = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&onProgress](qint64 received, qint64 total) {
                         // No fraction is given while the total is 0 or less, i.e. unknown; e.g. 5
                         // MB of 20 MB gives 0.25.
                         if (total > 0 && onProgress)
                             onProgress(double(received) / double(total));
                     });
    watchCancel(m_cancel, reply.get());
    // This runs after watchCancel, so a token cancelled before this point still stops the
    // transfer.
    if (!m_cancel || m_cancel->isCancelled())
        reply->abort();
    co_await reply.get();
    // Writes the bytes that arrived without a later readyRead.
    const QByteArray rest = reply->readAll();
    writeFailed = writeFailed || file.write(rest) != rest.size();
    file.close();
    // This must come before throwIfFailed: the abort after a failed write looks like a cancel and
    // would otherwise be reported as DownloadCancelled.
    if (writeFailed)
        throw UpdateError::failed(QStringLiteral("cannot write ") + path);
    throwIfFailed(*reply, !m_cancel || m_cancel->isCancelled());
}

QCoro::Task<QByteArray> UpdateDownloader::toMemory(QUrl url, qint64 maxBytes) {
    QNetworkRequest request(url);
    request.setTransferTimeout(stallLimitMs);
    ReplyHandle reply(m_network->get(request));
    // tooLarge makes the abort happen only once; e.g. with maxBytes 65536, a received count of
    // 70000 aborts and fails.
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&reply, &tooLarge, maxBytes](qint64 received, qint64) {
                         if (received <= maxBytes || tooLarge)
                             return;
                         tooLarge = true;
                         reply->abort();
                     });
    watchCancel(m_cancel, reply.get());
    if (!m_cancel || m_cancel->isCancelled())
        reply->abort();
    co_await reply.get();
    // Also checks the buffered size. It comes before throwIfFailed because its own abort reads as
    // a cancel.
    if (tooLarge || reply->bytesAvailable() > maxBytes)
        throw UpdateError::failed(QStringLiteral("the file is too large"));
    throwIfFailed(*reply, !m_cancel || m_cancel->isCancelled());
    // Reached only when every check passed; the whole body is returned at once.
    co_return reply->readAll();
}

} // namespace velmio
