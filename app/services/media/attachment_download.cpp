/*
 * Downloads one attachment into a QSaveFile and ends exactly once, through `finished` with the
 * path or `failed` with a reason. run reads the token when allowed, opens the file and starts the
 * GET. onReadyRead writes each chunk as it arrives. onFinished checks the error, the status and
 * the declared length, then commits. fail and cancel end the transfer early. `m_done` keeps every
 * later call from acting twice.
 */
#include "services/media/attachment_download.h"

#include "core/fire_and_forget.h"
#include "services/auth/token_storage.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace velmio {

namespace {

constexpr LogTag log("[Viewer]");
// A transfer that sends nothing for this long is given up.
constexpr int stallMilliseconds = 30'000;

} // namespace

AttachmentDownload::AttachmentDownload(QNetworkAccessManager* network, TokenStorage* tokens,
                                       Request request, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_tokens(tokens)
    , m_request(std::move(request)) {}

// The reply is disconnected before the abort, so its finished signal cannot reach an object being
// destroyed. cancelWriting discards the partial file.
AttachmentDownload::~AttachmentDownload() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (m_file)
        m_file->cancelWriting();
}

// Shared by cancel and onFinished, so a cancellation reports the same text either way.
QString AttachmentDownload::cancelledText() {
    return QStringLiteral("キャンセルしました");
}

void AttachmentDownload::start() {
    fireAndForget(run(), log);
}

QCoro::Task<> AttachmentDownload::run() {
    QPointer<AttachmentDownload> self(this);
    std::optional<QString> token;
    if (m_request.sendsToken && m_tokens)
        token = co_await m_tokens->readToken();
    // The download may have been destroyed or cancelled while the token was read. A cancel before
    // the reply exists goes through fail, which sets `m_done`.
    if (!self || m_done)
        co_return;
    if (!m_network) {
        fail(QStringLiteral("network unavailable"));
        co_return;
    }
    // QSaveFile leaves the target path untouched until commit.
    m_file = std::make_unique<QSaveFile>(m_request.path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        fail(m_file->errorString());
        co_return;
    }
    QNetworkRequest request(m_request.url);
    request.setRawHeader("Accept", "*/*");
    if (token && !token->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    // The token must never follow a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(stallMilliseconds);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &AttachmentDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &AttachmentDownload::progress);
    connect(m_reply, &QNetworkReply::finished, this, &AttachmentDownload::onFinished);
}

void AttachmentDownload::onReadyRead() {
    if (!m_reply || !m_file || m_done)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300)
        return; // an error body is not the file
    const QByteArray chunk = m_reply->readAll();
    if (m_file->write(chunk) != chunk.size())
        fail(m_file->errorString());
}

void AttachmentDownload::onFinished() {
    if (m_done || !m_reply)
        return;
    // Cleared before any fail, so fail does not abort or delete this reply a second time.
    QNetworkReply* reply = m_reply;
    reply->deleteLater();
    m_reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        fail(m_cancelled ? cancelledText() : reply->errorString());
        return;
    }
    if (status < 200 || status >= 300) {
        fail(QStringLiteral("HTTP %1").arg(status));
        return;
    }
    // Writes whatever data remained unread.
    onReadyRead();
    if (m_done)
        return;
    const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // For example, a declared length of 1000 with 900 bytes written fails. A missing length reads
    // as 0 and skips the check.
    if (declared > 0 && m_file->size() != declared) {
        fail(QStringLiteral("incomplete download"));
        return;
    }
    if (!m_file->commit()) {
        fail(m_file->errorString());
        return;
    }
    m_file.reset();
    m_done = true;
    Q_EMIT finished(m_request.path);
}

void AttachmentDownload::cancel() {
    if (m_done)
        return;
    m_cancelled = true;
    if (m_reply)
        m_reply->abort(); // finishes with OperationCanceledError
    else
        fail(cancelledText());
}

void AttachmentDownload::fail(const QString& error) {
    // Repeated calls do nothing, so the failure is reported once.
    if (m_done)
        return;
    m_done = true;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    log(QStringLiteral("download failed: ") + error);
    Q_EMIT failed(error);
}

} // namespace velmio
