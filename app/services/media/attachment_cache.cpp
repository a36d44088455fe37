/*
 * Maps an attachment address and name to a file in the cache folder, reports whether a file with
 * content is already there, and starts downloads into that path. Each download gets the shared
 * network manager and a token flag set by the origin check.
 */
#include "services/media/attachment_cache.h"

#include "services/auth/token_storage.h"
#include "services/media/attachment_download.h"
#include "services/media/attachment_file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QStandardPaths>

namespace velmio {

AttachmentCache::AttachmentCache(QUrl apiBase, TokenStorage* tokens, QString folder,
                                 QObject* parent)
    : QObject(parent)
    , m_apiBase(std::move(apiBase))
    , m_tokens(tokens)
    , m_folder(std::move(folder))
    , m_network(new QNetworkAccessManager(this)) {}

QString AttachmentCache::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("attachments"));
}

QString AttachmentCache::pathFor(const QUrl& url, const QString& name) const {
    return QDir(m_folder).filePath(attachmentCacheFileName(url, name));
}

// An empty file does not count as cached.
std::optional<QString> AttachmentCache::cached(const QUrl& url, const QString& name) const {
    const QString path = pathFor(url, name);
    const QFileInfo info(path);
    if (info.isFile() && info.size() > 0)
        return path;
    return std::nullopt;
}

AttachmentDownload* AttachmentCache::download(const QUrl& url, const QString& name,
                                              QObject* owner) {
    QDir().mkpath(m_folder);
    // The folder is readable only by its owner.
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto* download = new AttachmentDownload(m_network, m_tokens,
                                            {url, pathFor(url, name), sameOrigin(url)}, owner);
    download->start();
    return download;
}

bool AttachmentCache::sameOrigin(const QUrl& url) const {
    return url.scheme() == m_apiBase.scheme() && url.host() == m_apiBase.host() &&
           url.port(url.scheme() == QLatin1String("https") ? 443 : 80) ==
               m_apiBase.port(m_apiBase.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace velmio
