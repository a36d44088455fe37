/*
 * Asks the desktop's file manager over D-Bus to show a file, falls back to opening its folder, and
 * reports which way was used through the callback.
 */
#include "services/media/file_revealer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace velmio {

namespace {

void openFolder(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

} // namespace

void FileRevealer::reveal(const QString& path, QObject* context, Done done) {
    const auto finish = [path, done](Way way) {
        if (way == Way::Folder)
            openFolder(path);
        if (done)
            done(way);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the folder opens at once, and `done` runs before reveal returns.
    if (!bus.isConnected()) {
        finish(Way::Folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The call waits at most 5000 ms. The watcher is a child of `context`, so it goes with it, and
    // giving `context` to connect keeps the callback from running after `context` is destroyed.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, finish](QDBusPendingCallWatcher*) {
                         watcher->deleteLater();
                         finish(watcher->isError() ? Way::Folder : Way::FileManager);
                     });
}

} // namespace velmio
