/*
 * Builds the provider's HTML as strings. page wraps a body in a fixed document with inline styles;
 * it escapes the title but inserts the body as given, so each caller escapes its own values.
 * loginPage carries every authorisation field and the form token as hidden inputs, so a post can
 * be checked again. The form posts to the same path.
 */
#include "auth/login_page.h"

#include "auth/authorize_request.h"

namespace velmio::devserver {

namespace {

// Only the value is escaped, because the name is always one of the fixed literals below.
QString hidden(const char* name, const QString& value) {
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
        .arg(QLatin1String(name), value.toHtmlEscaped());
}

// The body is not escaped here, so callers must pass HTML that is already safe.
QString page(const QString& title, const QString& body) {
    return QStringLiteral("<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title>"
                          "<style>body{font-family:sans-serif;background:#f6f1e7;display:flex;"
                          "justify-content:center;padding-top:8vh}main{background:#fff;padding:"
                          "2em;border-radius:12px;min-width:320px}label{display:block;margin-top:"
                          "1em}input[type=email],input[type=password]{width:100%;padding:.5em}"
                          "button{margin-top:1.5em;width:100%;padding:.7em}.error{color:#b00020}"
                          "</style></head><body><main>%2</main></body></html>")
        .arg(title.toHtmlEscaped(), body);
}

} // namespace

QString loginPage(const AuthorizeRequest& request, const QString& formToken, const QString& email,
                  const QString& error) {
    // With no error the line is empty, so %1 below adds nothing.
    const QString errorLine =
        error.isEmpty()
            ? QString()
            : QStringLiteral("<p class=\"error\" role=\"alert\">%1</p>").arg(error.toHtmlEscaped());
    // The multi-argument arg fills %1, %2 and %3 in one pass, so a '%' inside the email or a field
    // is never read as a placeholder.
    const QString form =
        QStringLiteral(
            "<h1>Velmio にログイン</h1>%1<form method=\"post\" action=\"/oauth/authorize\">"
            "<label>メールアドレス<input type=\"email\" name=\"email\" value=\"%2\" required"
            " autofocus></label><label>パスワード<input type=\"password\" name=\"password\""
            " required></label>%3<button type=\"submit\">ログイン</button></form>")
            .arg(errorLine, email.toHtmlEscaped(),
                 hidden("client_id", request.clientId) +
                     hidden("redirect_uri", request.redirectUri) +
                     hidden("response_type", request.responseType) +
                     hidden("scope", request.scope) + hidden("state", request.state) +
                     hidden("code_challenge", request.codeChallenge) +
                     hidden("code_challenge_method", request.codeChallengeMethod) +
                     hidden("form_token", formToken));
    // The title is a literal here, and page escapes it all the same.
    return page(QStringLiteral("Velmio にログイン"), form);
}

QString errorPage(const QString& message) {
    // The message is escaped, so a reason built from request data cannot inject markup.
    return page(QStringLiteral("エラー"),
                QStringLiteral("<h1>ログインできません</h1><p class=\"error\">%1</p>")
                    .arg(message.toHtmlEscaped()));
}

} // namespace velmio::devserver
