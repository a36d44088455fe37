#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>

namespace velmio {

// A failed server request: the kind of failure, the status and body of the answer when
// there was one, and a message. The text form names the status ("HTTP 404") or the kind
// ("connection timeout"), so screens can put it after a prefix of their own.
class ApiError : public std::exception {
public:
    enum class Kind {
        ConnectionTimeout, // no connection within the connect limit
        ReceiveTimeout,    // no answer data within the receive limit
        ConnectionError,   // refused, unreachable, reset, TLS failure, ...
        BadResponse,       // an answer with a status outside 200–299
        Cancelled,         // aborted before an answer arrived
        Other,
    };

    ApiError(Kind kind, QString message, std::optional<int> status = std::nullopt,
             QJsonValue body = {});

    Kind kind() const noexcept { return m_kind; }
    std::optional<int> status() const noexcept { return m_status; }
    // The decoded answer body: an object or array for JSON, else the text.
    const QJsonValue& body() const noexcept { return m_body; }
    const QString& message() const noexcept { return m_message; }

    QString text() const;
    const char* what() const noexcept override { return m_what.constData(); }

    static QString kindName(Kind kind);

private:
    Kind m_kind;
    std::optional<int> m_status;
    QJsonValue m_body;
    QString m_message;
    QByteArray m_what;
};

} // namespace velmio
