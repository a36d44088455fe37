/*
 * Fills AppConfig from the values compiled into the build and checks that unencrypted transports
 * point only at the local machine.
 */
#include "config/app_config.h"

#include "velmio/build_config.h"

#include <QHostAddress>

namespace velmio {

namespace {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isPlainTransport(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("ws");
}

} // namespace

// The local store and picture cache folders are not set here and stay empty, so a configuration
// taken straight from the build keeps no files until a caller fills them.
AppConfig AppConfig::fromBuild() {
    AppConfig config;
    config.apiBaseUrl = QUrl(QString::fromUtf8(build::apiBaseUrl));
    config.realtimeHost = QString::fromUtf8(build::realtimeHost);
    config.realtimePort = build::realtimePort;
    config.realtimeScheme = QString::fromUtf8(build::realtimeScheme);
    config.realtimeAppKey = QString::fromUtf8(build::realtimeAppKey);
    config.realtimeClientName = QString::fromUtf8(build::realtimeClientName);
    config.identityBaseUrl = QUrl(QString::fromUtf8(build::identityBaseUrl));
    config.oauthClientId = QString::fromUtf8(build::oauthClientId);
    config.applicationId = QString::fromUtf8(build::applicationId);
    config.tenantDomainSuffix = QString::fromUtf8(build::tenantDomainSuffix);
    config.updatePublicKey = QString::fromUtf8(build::updatePublicKey);
    config.version = QString::fromUtf8(build::version);
    config.buildNumber = QString::fromUtf8(build::buildNumber);
    return config;
}

QString AppConfig::tenantAddressSuffix() const {
    // example.com becomes .example.com, .example.com stays as it is, and an empty suffix stays
    // empty.
    if (tenantDomainSuffix.isEmpty() || tenantDomainSuffix.startsWith(QLatin1Char('.')))
        return tenantDomainSuffix;
    return QLatin1Char('.') + tenantDomainSuffix;
}

// The checks run in the order API, identity, realtime, and only the first failure is reported.
QString AppConfig::validationError() const {
    if (isPlainTransport(apiBaseUrl.scheme()) && !isLoopbackHost(apiBaseUrl.host()))
        return QStringLiteral("plain http is allowed only for loopback API hosts");
    if (isPlainTransport(identityBaseUrl.scheme()) && !isLoopbackHost(identityBaseUrl.host()))
        return QStringLiteral("plain http is allowed only for a loopback identity provider");
    if (isPlainTransport(realtimeScheme) && !isLoopbackHost(realtimeHost))
        return QStringLiteral("plain ws is allowed only for a loopback realtime host");
    return {};
}

} // namespace velmio
