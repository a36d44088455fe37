/*
 * Builds the error's display text once, at construction, and stores its UTF-8 bytes so what() can
 * hand out a pointer that lives as long as the error. text() picks one of three forms: "HTTP
 * <status>" for an answer with a status, the kind name alone, or, for connection errors and Other,
 * the shortened outside message.
 */
#include "services/api/api_error.h"

#include "core/log_text.h"

namespace velmio {

ApiError::ApiError(Kind kind, QString message, std::optional<int> status, QJsonValue body)
    : m_kind(kind)
    , m_status(status)
    , m_body(std::move(body))
    , m_message(std::move(message)) {
    // This must run after every other member is set, because text() reads the kind, status and
    // message.
    m_what = text().toUtf8();
}

QString ApiError::kindName(Kind kind) {
    switch (kind) {
    case Kind::ConnectionTimeout:
        return QStringLiteral("connection timeout");
    case Kind::ReceiveTimeout:
        return QStringLiteral("receive timeout");
    case Kind::ConnectionError:
        return QStringLiteral("connection error");
    case Kind::BadResponse:
        return QStringLiteral("bad response");
    case Kind::Cancelled:
        return QStringLiteral("cancelled");
    case Kind::Other:
        break;
    }
    return QStringLiteral("request failed");
}

QString ApiError::text() const {
    // A BadResponse without a status falls through to the plain "bad response" name.
    if (m_kind == Kind::BadResponse && m_status)
        return QStringLiteral("HTTP %1").arg(*m_status);
    const QString name = kindName(m_kind);
    // Only these two kinds show the message. For example, ConnectionError with "reset" reads
    // "connection error: reset", while Other with the same message reads just "reset".
    const bool detailed = m_kind == Kind::ConnectionError || m_kind == Kind::Other;
    if (!detailed || m_message.isEmpty())
        return name;
    // The message can come from outside (a transport's text): it is shown and printed, so
    // it stays one short line.
    const QString message = logtext::outside(m_message);
    return m_kind == Kind::Other ? message : name + QStringLiteral(": ") + message;
}

} // namespace velmio
