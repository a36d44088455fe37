#include "models/app_versions.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

namespace {

// Wide enough that no run of digits can overflow: every part is capped below 10^18, so the
// largest rank stays near 10^27.
__extension__ typedef __int128 Rank;

constexpr quint64 partCap = 1'000'000'000'000'000'000ULL;

// Reads a run of digits at `pos`; none when there is none. Values past the cap saturate.
std::optional<quint64> digitsAt(QStringView text, qsizetype& pos) {
    const qsizetype start = pos;
    quint64 value = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        value = std::min(partCap, value * 10 + quint64(text[pos].unicode() - u'0'));
        ++pos;
    }
    if (pos == start)
        return std::nullopt;
    return value;
}

// major × 10^9 + minor × 10^6 + patch × 10^3 + build: large parts carry into the next
// (1.2.1000 ranks like 1.3.0). Only the start must match; the rest is ignored.
Rank rankOf(QStringView text) {
    qsizetype pos = 0;
    quint64 parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !(pos < text.size() && text[pos++] == u'.'))
            return 0;
        const auto part = digitsAt(text, pos);
        if (!part)
            return 0;
        parts[i] = *part;
    }
    quint64 build = 0;
    if (pos + 1 < text.size() && text[pos] == u'+') {
        ++pos;
        build = digitsAt(text, pos).value_or(0);
    }
    return Rank(parts[0]) * 1'000'000'000 + Rank(parts[1]) * 1'000'000 + Rank(parts[2]) * 1'000 +
           Rank(build);
}

} // namespace

int AppVersions::compare(QStringView a, QStringView b) {
    const Rank left = rankOf(a);
    const Rank right = rankOf(b);
    return left < right ? -1 : (left > right ? 1 : 0);
}

AppVersions AppVersions::fromJson(const QJsonObject& json) {
    AppVersions versions;
    for (const auto platform : {"macos"_L1, "ios"_L1, "android"_L1, "windows"_L1}) {
        const QJsonValue value = json.value(platform);
        if (!value.isObject())
            continue;
        // Every platform's entry is checked, only this platform's is kept.
        auto info =
            fields::within(platform, [&] { return AppVersionInfo::fromJson(value.toObject()); });
        if (platform == "macos"_L1)
            versions.macos = std::move(info);
    }
    return versions;
}

QJsonObject AppVersions::toJson() const {
    return QJsonObject{{"macos"_L1, fields::toJson(macos)}};
}

} // namespace velmio
