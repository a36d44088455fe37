#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmio {

// The current and the oldest accepted version of the client on one platform.
struct AppVersionInfo {
    QString latest = QStringLiteral("0.0.0+0");
    QString minimum = QStringLiteral("0.0.0+0");
    std::optional<QString> downloadUrl;     // the installer disk image
    std::optional<QString> releaseNotesUrl; // the release notes

    static AppVersionInfo fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
