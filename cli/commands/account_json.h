#pragma once

#include "commands/json_output.h"
#include "services/auth/auth_result.h"

#include <QJsonObject>

namespace velmio::cli {

// The account as `login` and `me` print it: user, tenants and the announced versions.
inline QJsonObject accountJson(const AuthResult& account) {
    QJsonObject json;
    json.insert(QStringLiteral("user"), account.user.toJson());
    json.insert(QStringLiteral("tenants"), recordsJson(account.tenants));
    json.insert(QStringLiteral("appVersions"),
                account.appVersions ? QJsonValue(account.appVersions->toJson()) : QJsonValue());
    return json;
}

} // namespace velmio::cli
