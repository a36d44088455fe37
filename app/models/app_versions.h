#pragma once

#include "models/app_version_info.h"

#include <QJsonObject>
#include <QStringView>

#include <optional>

namespace velmio {

// The client versions the server announces with the account; only this platform's is kept.
struct AppVersions {
    std::optional<AppVersionInfo> macos;

    // Negative, zero or positive as version a ranks below, equal to or above version b.
    // Versions are "major.minor.patch" with an optional "+build"; text that does not start
    // that way ranks lowest.
    static int compare(QStringView a, QStringView b);

    static AppVersions fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
