/*
 * Turns a login failure into the message to show, or into nothing when the user cancelled.
 * loginFailureMessage rethrows the stored exception and dispatches on its type: auth errors by
 * kind, API errors by HTTP status and connection kind, other exceptions by their text. The helpers
 * log what they got before deciding; a user-cancelled auth error returns without a log line.
 */
#include "screens/login/login_failure.h"

#include "core/log.h"
#include "services/api/api_error.h"
#include "services/auth/auth_error.h"

namespace velmio {

namespace {

constexpr LogTag log("[Login]");

// Case-insensitive: "Cancelled", "CANCEL" and "user canceled" all count.
bool mentionsCancel(const QString& text) {
    return text.toLower().contains(QLatin1String("cancel"));
}

std::optional<QString> platformFailure(const AuthError& error) {
    log(QStringLiteral("platform error code=%1 message=%2 details=null")
            .arg(error.code(), error.message()));
    static const QStringList quietCodes{QStringLiteral("authorize_and_exchange_code_failed"),
                                        QStringLiteral("authorize_failed"),
                                        QStringLiteral("CANCELED")};
    // These codes, and any message mentioning cancel, give the caller no message.
    if (quietCodes.contains(error.code()) || mentionsCancel(error.message()))
        return std::nullopt;
    // An empty platform message falls back to the generic failure text.
    return error.message().isEmpty() ? QStringLiteral("ログインに失敗しました") : error.message();
}

QString httpFailure(const ApiError& error) {
    const QString status =
        error.status() ? QString::number(*error.status()) : QStringLiteral("null");
    log(QStringLiteral("http error status=%1 kind=%2 message=%3")
            .arg(status, ApiError::kindName(error.kind()), error.message()));
    // Status checks come before the kind, so a 422 or 429 gets its own text whatever kind it
    // carries.
    if (error.status() == 422)
        return QStringLiteral("認証に失敗しました。 少し時間をおいてから再度お試しください。");
    if (error.status() == 429)
        return QStringLiteral("試行回数が多すぎます。 数分後に再度お試しください。");
    if (error.kind() == ApiError::Kind::ConnectionTimeout ||
        error.kind() == ApiError::Kind::ConnectionError)
        return QStringLiteral("サーバーに接続できません。 ネットワークを確認してください。");
    // Anything else shows the status, or "null" when there was none, e.g. "(HTTP 500)".
    return QStringLiteral("ログインに失敗しました (HTTP ") + status + QLatin1Char(')');
}

// Neither the browser's nor the server's: the flow itself failed.
std::optional<QString> otherFailure(const QString& text) {
    log(QStringLiteral("unexpected error: ") + text);
    if (mentionsCancel(text))
        return std::nullopt;
    return QStringLiteral("ログインに失敗しました: ") + text;
}

} // namespace

std::optional<QString> loginFailureMessage(const std::exception_ptr& failure) {
    // A null exception_ptr makes rethrow_exception undefined, so callers must pass a real failure.
    try {
        std::rethrow_exception(failure);
    } catch (const AuthError& error) {
        switch (error.kind()) {
        case AuthError::Kind::UserCancelled:
            return std::nullopt;
        case AuthError::Kind::MissingParameters:
            return otherFailure(error.message());
        case AuthError::Kind::Platform:
            break;
        }
        // Platform breaks out of the switch to reach this call.
        return platformFailure(error);
    } catch (const ApiError& error) {
        // This handler precedes the std::exception one, so an ApiError gets the HTTP handling even
        // if it derives from std::exception.
        return httpFailure(error);
    } catch (const std::exception& error) {
        return otherFailure(QString::fromUtf8(error.what()));
    } catch (...) {
        log(QStringLiteral("unexpected error: unknown"));
        return QStringLiteral("ログインに失敗しました: unknown");
    }
}

} // namespace velmio
