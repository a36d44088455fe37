#pragma once

#include <QCoroTask>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <memory>

namespace velmio {

// Decoded pictures (avatars, tenant logos) kept on disk between runs, so a start shows them
// before the network answers. One PNG file per address, named by a hash of the address (the
// address itself, which may carry a signed query, is never written), in a folder only the user
// may enter; the least recently used files go once the folder holds more than `maxBytes`.
// Only the picture is kept: no header, no token. A file that no longer decodes is removed.
// The file work runs on the thread pool; the calls may come from any thread.
class PictureDiskCache : public std::enable_shared_from_this<PictureDiskCache> {
public:
    static constexpr qint64 defaultMaxBytes = 64 * 1024 * 1024;

    // `folder` empty: a cache that keeps nothing.
    explicit PictureDiskCache(QString folder, qint64 maxBytes = defaultMaxBytes);
    bool isEnabled() const { return !m_folder.isEmpty(); }
    QString pathFor(const QUrl& url) const;

    // The kept picture, or a null image.
    QImage read(const QUrl& url);
    void write(const QUrl& url, const QImage& picture);

    // The same, off the calling thread.
    QCoro::Task<QImage> readInBackground(QUrl url);
    void writeInBackground(const QUrl& url, const QImage& picture);

private:
    void evict();

    QString m_folder;
    qint64 m_maxBytes;
    QMutex m_mutex;
};

} // namespace velmio
