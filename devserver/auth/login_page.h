#pragma once

#include <QString>

namespace velmio::devserver {

struct AuthorizeRequest;

// The identity provider's small HTML pages. Every value is HTML-escaped.
QString loginPage(const AuthorizeRequest& request, const QString& email, const QString& error);
QString errorPage(const QString& message);

} // namespace velmio::devserver
