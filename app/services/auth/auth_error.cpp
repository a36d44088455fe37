/*
 * Builds sign-in failures and keeps a UTF-8 copy of the message, so what() can return a pointer
 * that lives as long as the error.
 */
#include "services/auth/auth_error.h"

namespace velmio {

AuthError::AuthError(Kind kind, QString code, QString message)
    : m_kind(kind)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_what(m_message.toUtf8()) {}

AuthError AuthError::missingParameters() {
    return AuthError(Kind::MissingParameters, QStringLiteral("missing_parameters"),
                     QStringLiteral("認証に必要なパラメータが取得できませんでした"));
}

} // namespace velmio
