/*
 * Asks the XDG portal's FileChooser to open files and waits for its answer. openFiles predicts the
 * request path from the bus's unique name and a random token, subscribes a local PortalResponse to
 * that path's Response signal, then makes the OpenFile call. The call's reply only returns the
 * request handle; the choice comes later as the Response signal, which localFiles turns into local
 * paths.
 */
#include "services/platform/portal_file_chooser.h"

#include "core/log.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>
#include <QUrl>

namespace velmio {

namespace {

constexpr LogTag log("[FileChooser]");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The path the portal gives the request for `token`: known before the call, so the answer
// cannot come before we listen for it.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    // For a unique name such as ":1.42" the leading colon is dropped and dots become underscores,
    // giving .../request/1_42/<token>.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

QDBusMessage openFileCall(const QString& title, const QString& folder, quintptr window,
                          const QString& token) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.portal.FileChooser"),
        QStringLiteral("OpenFile"));
    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("multiple"), true},
                        {QStringLiteral("modal"), true}};
    if (!folder.isEmpty()) // a byte string ending in NUL, as the portal wants paths
        options.insert(QStringLiteral("current_folder"), folder.toUtf8().append('\0'));
    // A zero window sends an empty parent, meaning no window to stay above; otherwise the X11 id
    // goes in hex, so 0x3a00007 becomes x11:3a00007.
    const QString parent = window ? QStringLiteral("x11:%1").arg(window, 0, 16) : QString();
    call << parent << title << options;
    return call;
}

} // namespace

QStringList PortalFileChooser::localFiles(uint response, const QVariantMap& results) {
    QStringList files;
    // Any non-zero response (cancelled or otherwise ended) yields an empty list, and URIs that are
    // not local files are dropped.
    if (response != 0)
        return files;
    for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
        const QUrl url(uri);
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

QCoro::Task<std::optional<QStringList>> PortalFileChooser::openFiles(QString title, QString folder,
                                                                     quintptr window) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return std::nullopt;
    // Eight hex digits, zero-padded, from one 32-bit random number.
    const QString token = QStringLiteral("velmio%1")
                              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    PortalResponse response;
    const auto listen = [&](const QString& path) {
        bus.connect(portalService, path, QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Response"), &response, SLOT(receive(uint, QVariantMap)));
    };
    const QString expected = requestPath(bus, token);
    listen(expected);
    QDBusPendingCallWatcher call(bus.asyncCall(openFileCall(title, folder, window, token)));
    co_await qCoro(&call, &QDBusPendingCallWatcher::finished);
    if (call.isError()) {
        log(QStringLiteral("no portal file chooser: ") + call.error().name());
        co_return std::nullopt;
    }
    // An older portal names the request its own way.
    const QString handle = QDBusPendingReply<QDBusObjectPath>(call).value().path();
    if (handle != expected)
        listen(handle);
    // The Response may already have arrived while the call was awaited; waiting for answered then
    // would never return, so the stored answer is used.
    if (!response.hasAnswer())
        co_await qCoro(&response, &PortalResponse::answered);
    co_return localFiles(response.code(), response.results());
}

} // namespace velmio
