#pragma once

#include "api/update_offer.h"
#include "server/http_limits.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmio::devserver {

// Everything the server is started with. There is no built-in secret: the realtime app
// secret comes from the command line or the environment, or is generated and kept in the
// database (see DevServer::realtimeAppSecret).
struct ServerOptions {
    quint16 port = 0;
    QString dataDir;
    QString databasePath = QStringLiteral(":memory:");
    QString seed; // "demo" or empty

    QString oauthClientId = QStringLiteral("6f1c2a9e-3b7d-4e58-9c0a-1d2e3f4a5b6c");
    QStringList redirectUris = {QStringLiteral("app.velmio.desktop://auth/callback")};
    QStringList logoutRedirectUris = {
        QStringLiteral("app.velmio.desktop.logout://logout-complete")};

    QString realtimeAppId = QStringLiteral("velmio");
    QString realtimeAppKey = QStringLiteral("7c3e0a4b9d2f4e6a8b1c5d7e9f0a2b4c");
    QString realtimeAppSecret; // empty: the database's own, generated on first start

    // Failed exchanges of one authorisation code within the window before 429.
    int exchangeAttemptLimit = 10;
    int exchangeWindowSeconds = 600;
    // Failed sign-ins per account within the window before 429.
    int signInAttemptLimit = 10;
    // Failed sign-ins per client address within the window before 429; 0 (the default)
    // counts none: the server listens on loopback only, where every client has one address.
    int signInAddressAttemptLimit = 0;
    int signInWindowSeconds = 600;
    int passwordIterations = 20000;

    HttpLimits http;

    // A newer client to announce and serve (--update-archive); none: app_versions.json.
    std::optional<UpdateOffer> update;
};

} // namespace velmio::devserver
