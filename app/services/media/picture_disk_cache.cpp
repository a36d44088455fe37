/*
 * Keeps decoded pictures as PNG files in an owner-only folder, each named by a SHA-256 of its
 * address, with a bound on their total size. read and write do the file work under one mutex.
 * readInBackground and writeInBackground run them on the global thread pool and hold the cache
 * through shared_from_this, so the cache must be owned by a shared_ptr. Reading touches a file's
 * modification time, and evict removes the least recently touched files past the bound.
 */
#include "services/media/picture_disk_cache.h"

#include "core/log.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>

namespace velmio {

namespace {

constexpr LogTag log("[PictureCache]");

bool makePrivateFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

PictureDiskCache::PictureDiskCache(QString folder, qint64 maxBytes)
    : m_folder(std::move(folder))
    , m_maxBytes(maxBytes) {}

QString PictureDiskCache::pathFor(const QUrl& url) const {
    const QByteArray hash =
        QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return m_folder + QLatin1Char('/') + QString::fromLatin1(hash) + QStringLiteral(".png");
}

QImage PictureDiskCache::read(const QUrl& url) {
    if (!isEnabled())
        return {};
    // Reads, writes and eviction run on pool threads; the mutex keeps them from working on the
    // folder at the same time.
    QMutexLocker lock(&m_mutex);
    const QString path = pathFor(url);
    if (!QFileInfo::exists(path))
        return {};
    QImage picture;
    if (!picture.load(path, "PNG")) {
        // A file that does not load as PNG is deleted, so later reads do not try it again and the
        // next write replaces it.
        QFile::remove(path);
        log(QStringLiteral("an unreadable picture file was removed"));
        return {};
    }
    // Used now: the last to go when the folder is over its bound.
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return picture;
}

void PictureDiskCache::write(const QUrl& url, const QImage& picture) {
    if (!isEnabled() || picture.isNull())
        return;
    QMutexLocker lock(&m_mutex);
    if (!makePrivateFolder(m_folder))
        return;
    QSaveFile file(pathFor(url));
    if (!file.open(QIODevice::WriteOnly))
        return;
    // The file is made owner-only before any bytes are written to it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!picture.save(&file, "PNG") || !file.commit()) {
        log(QStringLiteral("a picture could not be kept: ") + file.errorString());
        return;
    }
    evict();
}

void PictureDiskCache::evict() {
    QDir folder(m_folder);
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time); // newest first
    qint64 total = 0;
    // Example: with a 10 MB bound and files of 4 MB each, newest first, the totals run 4, 8, 12;
    // the third file and every older one are removed, since the total only grows.
    for (const QFileInfo& file : files) {
        total += file.size();
        if (total > m_maxBytes)
            QFile::remove(file.absoluteFilePath());
    }
}

QCoro::Task<QImage> PictureDiskCache::readInBackground(QUrl url) {
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([self = shared_from_this(), promise, url] {
        promise->addResult(self->read(url));
        promise->finish();
    });
    co_return co_await future;
}

void PictureDiskCache::writeInBackground(const QUrl& url, const QImage& picture) {
    QThreadPool::globalInstance()->start(
        [self = shared_from_this(), url, picture] { self->write(url, picture); });
}

} // namespace velmio
