#pragma once

#include <QString>
#include <QUrlQuery>

namespace velmio::devserver {

struct ServerOptions;

// The parameters of an authorisation request, from the query (GET) or the form (POST).
struct AuthorizeRequest {
    QString clientId;
    QString redirectUri;
    QString responseType;
    QString scope;
    QString state;
    QString codeChallenge;
    QString codeChallengeMethod;

    static AuthorizeRequest from(const QUrlQuery& fields);
    // Empty when the request may go on; otherwise why it may not. A request with an unknown
    // client or redirect address is never sent back to that address.
    QString problem(const ServerOptions& options) const;
};

} // namespace velmio::devserver
