#include "application_identity.h"

#include "config/app_config.h"

#include <QGuiApplication>

namespace velmio::host {

namespace {
const QString extension = QStringLiteral(".desktop");
} // namespace

void applyApplicationIdentity(const AppConfig& config) {
    QGuiApplication::setApplicationName(QStringLiteral("velmio"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("ヴェルミオ"));
    QGuiApplication::setOrganizationDomain(config.applicationId);
    QGuiApplication::setApplicationVersion(config.version);
    // Given with its extension: Qt drops one trailing ".desktop" for the Wayland app_id, and
    // an id that itself ends in ".desktop" (as "app.velmio.desktop") would lose that part.
    QGuiApplication::setDesktopFileName(config.applicationId + extension);
}

QString desktopEntryName() {
    QString name = QGuiApplication::desktopFileName();
    if (name.endsWith(extension))
        name.chop(extension.size());
    return name;
}

} // namespace velmio::host
