/*
 * Turns the account JSON answer into an AuthResult. It checks each part's shape before parsing it,
 * and rethrows a nested ParseError through within() with that part's location.
 */
#include "services/auth/auth_result.h"

#include "models/parse_error.h"

#include <QJsonArray>

namespace velmio {

AuthResult AuthResult::fromJson(const QJsonObject& json) {
    const QJsonValue user = json.value(QStringLiteral("user"));
    if (!user.isObject())
        throw ParseError(QStringLiteral("user"), QStringLiteral("not an object"));
    const QJsonValue tenants = json.value(QStringLiteral("tenants"));
    if (!tenants.isArray())
        throw ParseError(QStringLiteral("tenants"), QStringLiteral("not a list"));

    AuthResult result;
    try {
        result.user = AppUser::fromJson(user.toObject());
    } catch (const ParseError& e) {
        throw e.within(QStringLiteral("user"));
    }
    const QJsonArray list = tenants.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The index goes into the location: a bad third entry reports as "tenants[2]".
        const QString where = QStringLiteral("tenants[%1]").arg(i);
        if (!list.at(i).isObject())
            throw ParseError(where, QStringLiteral("not an object"));
        try {
            result.tenants.append(Tenant::fromJson(list.at(i).toObject()));
        } catch (const ParseError& e) {
            throw e.within(where);
        }
    }
    // A missing or non-object app_versions is not an error; appVersions then stays empty.
    const QJsonValue versions = json.value(QStringLiteral("app_versions"));
    if (versions.isObject())
        result.appVersions = AppVersions::fromJson(versions.toObject());
    return result;
}

} // namespace velmio
