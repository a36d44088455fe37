#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

namespace velmio {

class TokenStorage;

// One attachment fetched into its cache file. The body is written to a temporary file
// beside it and renamed only once it is complete, so a cut or cancelled download leaves
// no partial file under the cache name. Emits exactly one of finished or failed.
class AttachmentDownload : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUrl url;
        QString path;    // the cache file to create
        bool sendsToken; // only towards the API's own origin
    };

    AttachmentDownload(QNetworkAccessManager* network, TokenStorage* tokens, Request request,
                       QObject* parent = nullptr);
    ~AttachmentDownload() override;

    void start();
    // Stops the transfer; emits failed with the cancellation text.
    void cancel();
    bool isDone() const { return m_done; }

    static QString cancelledText();

Q_SIGNALS:
    // `total` is -1 while the size is unknown.
    void progress(qint64 received, qint64 total);
    void finished(const QString& path);
    void failed(const QString& error);

private:
    QCoro::Task<> run();
    void onReadyRead();
    void onFinished();
    void fail(const QString& error);

    QPointer<QNetworkAccessManager> m_network;
    QPointer<TokenStorage> m_tokens;
    Request m_request;
    std::unique_ptr<QSaveFile> m_file;
    QPointer<QNetworkReply> m_reply;
    bool m_done = false;
    bool m_cancelled = false;
};

} // namespace velmio
