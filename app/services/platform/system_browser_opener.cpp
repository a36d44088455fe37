#include "services/platform/system_browser_opener.h"

#include <QProcess>

namespace velmio {

// Linux: xdg-open picks the desktop's default browser and honours $BROWSER. It works
// without a display connection of our own, which QDesktopServices needs.
bool SystemBrowserOpener::open(const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http"))
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

} // namespace velmio
