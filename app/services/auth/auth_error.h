#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace velmio {

// A failed browser step of sign-in. The user-cancelled kind is distinct so that screens
// can stay quiet about it; platform errors carry a code ("authorize_failed",
// "access_denied", ...) and a message.
class AuthError : public std::exception {
public:
    enum class Kind {
        UserCancelled,     // a newer sign-in attempt, or the time limit, ended the wait
        Platform,          // the browser or the identity provider reported a failure
        MissingParameters, // the redirect lacked the code (or the verifier was lost)
    };

    AuthError(Kind kind, QString code, QString message);

    static AuthError missingParameters();

    Kind kind() const noexcept { return m_kind; }
    const QString& code() const noexcept { return m_code; }
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_code;
    QString m_message;
    QByteArray m_what;
};

} // namespace velmio
