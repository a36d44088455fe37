#pragma once

#include <QString>
#include <QUrl>

namespace velmio {

// Everything the build fixes about the deployment the client talks to.
// Services take it in their constructor, so tests hand in their own.
struct AppConfig {
    QUrl apiBaseUrl;
    QString realtimeHost;
    int realtimePort = 443;
    QString realtimeScheme = QStringLiteral("wss");
    QString realtimeAppKey;
    QString realtimeClientName;
    QUrl identityBaseUrl;
    QString oauthClientId;
    QString applicationId;
    QString tenantDomainSuffix;
    // Base64 of the Ed25519 public key that signs update archives.
    QString updatePublicKey;
    QString version;
    QString buildNumber;
    // The folder of the local store (what the user last saw, for instant start and offline
    // reading); empty: no local store, as for tools and tests that must leave no files.
    QString localStoreFolder;
    // The folder of the pictures kept between runs (avatars, logos); empty: none kept.
    QString pictureCacheFolder;

    // The values the build was configured with.
    static AppConfig fromBuild();

    // Channel names and redirect schemes are formed from the application identifier.
    QString channelName(const QString& suffix) const { return applicationId + suffix; }

    // The tenant domain suffix as it follows a tenant code in an address (".example.com"),
    // whether or not the build wrote its leading dot; empty when there is none.
    QString tenantAddressSuffix() const;

    // Plain http/ws is accepted only towards loopback hosts; empty when valid.
    QString validationError() const;
};

} // namespace velmio
