#pragma once

#include <QString>

namespace velmio::devserver {

struct AuthorizeRequest;

// The identity provider's small HTML pages. Every value is HTML-escaped.
// `formToken` goes back with the form's post (see FormTokens).
QString loginPage(const AuthorizeRequest& request, const QString& formToken, const QString& email,
                  const QString& error);
QString errorPage(const QString& message);

} // namespace velmio::devserver
