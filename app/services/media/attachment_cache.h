#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

namespace velmio {

class AttachmentDownload;
class TokenStorage;

// The attachments opened in the viewer, kept as files in a folder private to the user (the
// user's cache folder, not the shared temporary one, so other accounts on the machine never
// read them). A file is downloaded once; a later opening of the same address reuses it.
class AttachmentCache : public QObject {
    Q_OBJECT
public:
    // `apiBase` decides where the bearer token may go: only to that origin.
    AttachmentCache(QUrl apiBase, TokenStorage* tokens, QString folder, QObject* parent = nullptr);

    // "<user cache>/attachments".
    static QString defaultFolder();

    QString folder() const { return m_folder; }
    QString pathFor(const QUrl& url, const QString& name) const;
    // The cached file when one with content is there.
    std::optional<QString> cached(const QUrl& url, const QString& name) const;
    // Starts fetching into the cache file; the download belongs to `owner`.
    AttachmentDownload* download(const QUrl& url, const QString& name, QObject* owner);

private:
    bool sameOrigin(const QUrl& url) const;

    QUrl m_apiBase;
    QPointer<TokenStorage> m_tokens;
    QString m_folder;
    QNetworkAccessManager* m_network;
};

} // namespace velmio
