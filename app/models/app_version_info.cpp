/*
 * Reads one platform's version announcement from server JSON and writes it back with camel-case
 * keys; the URLs stay absent when not given.
 */
#include "models/app_version_info.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

AppVersionInfo AppVersionInfo::fromJson(const QJsonObject& json) {
    AppVersionInfo info;
    // The member's own default is passed as the fallback, so a missing latest or minimum keeps
    // "0.0.0+0".
    info.latest = fields::textOr(json, "latest"_L1, info.latest);
    info.minimum = fields::textOr(json, "minimum"_L1, info.minimum);
    info.downloadUrl = fields::optionalText(json, "download_url"_L1);
    info.releaseNotesUrl = fields::optionalText(json, "release_notes_url"_L1);
    return info;
}

QJsonObject AppVersionInfo::toJson() const {
    return QJsonObject{
        {"latest"_L1, latest},
        {"minimum"_L1, minimum},
        {"downloadUrl"_L1, fields::toJson(downloadUrl)},
        {"releaseNotesUrl"_L1, fields::toJson(releaseNotesUrl)},
    };
}

} // namespace velmio
