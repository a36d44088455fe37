/*
 * Saves a pasted image as a PNG in a private cache folder and gives its path back to a coroutine.
 * save runs write on a pool thread; write makes the folder owner-only, removes old PNGs, chooses a
 * free name from nameFor and writes through QSaveFile. An empty path from write becomes an
 * exception.
 */
#include "services/media/pasted_picture.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <memory>
#include <stdexcept>

namespace velmio {

namespace {

constexpr int keptDays = 1;

QString freePath(const QDir& folder, const QString& name) {
    const QFileInfo info(name);
    QString candidate = name;
    // Example: when "name.png" exists, "name (2).png" is tried, then "name (3).png", until one is
    // free.
    for (int n = 2; folder.exists(candidate); ++n)
        candidate =
            QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
    return folder.filePath(candidate);
}

void removeOldOnes(const QDir& folder, const QDateTime& now) {
    const auto files = folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files);
    for (const QFileInfo& file : files) {
        // daysTo counts the midnights passed, so a file goes once its date lies two or more days
        // before that of `at`.
        if (file.lastModified().daysTo(now) > keptDays)
            QFile::remove(file.filePath());
    }
}

// Runs on a pool thread: nothing here touches a widget. The path, or "" when it failed.
QString write(const QImage& image, const QString& folderPath, const QDateTime& at) {
    QDir folder(folderPath);
    if (!folder.mkpath(QStringLiteral(".")))
        return {};
    QFile::setPermissions(folderPath,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Old files go before the name is chosen, so a name freed by the removal can be taken again.
    removeOldOnes(folder, at);
    const QString path = freePath(folder, PastedPicture::nameFor(at));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return {};
    return path;
}

} // namespace

QString PastedPicture::nameFor(const QDateTime& at) {
    return QStringLiteral("画像 ") +
           at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
           QStringLiteral(".png");
}

QString PastedPicture::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/pasted");
}

QCoro::Task<QString> PastedPicture::save(QImage image, QString folder, QDateTime at) {
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    // The lambda holds copies of its arguments and shares the promise, so it stays valid while the
    // coroutine is suspended.
    QThreadPool::globalInstance()->start([promise, image, folder, at] {
        promise->addResult(write(image, folder, at));
        promise->finish();
    });
    const QString path = co_await future;
    if (path.isEmpty())
        throw std::runtime_error("the pasted picture cannot be written");
    co_return path;
}

} // namespace velmio
