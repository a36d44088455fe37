/*
 * Builds the three kinds of MethodResult and the exception that carries a failed answer.
 */
#include "channel/method_call.h"

namespace velmio {

MethodResult MethodResult::success(QVariant value) {
    MethodResult result;
    result.m_value = std::move(value);
    return result;
}

MethodResult MethodResult::error(QString code, QString message, QVariant details) {
    MethodResult result;
    result.m_kind = Kind::Error;
    result.m_code = std::move(code);
    result.m_message = std::move(message);
    result.m_details = std::move(details);
    return result;
}

MethodResult MethodResult::notImplemented() {
    MethodResult result;
    result.m_kind = Kind::NotImplemented;
    return result;
}

// m_what is declared after m_code and m_message, so both are set when it is built: code NO_ANSWER
// and message x give what() the UTF-8 text NO_ANSWER: x.
ChannelError::ChannelError(Kind kind, QString code, QString message, QVariant details)
    : m_kind(kind)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_what((m_code + QStringLiteral(": ") + m_message).toUtf8()) {}

} // namespace velmio
