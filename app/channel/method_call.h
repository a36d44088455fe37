#pragma once

#include <QString>
#include <QVariant>

#include <exception>
#include <functional>

namespace velmio {

// One call on a method channel: a method name plus one argument value.
struct MethodCall {
    QString method;
    QVariant arguments;
};

// The answer to a call: a value, an error with code, message and details, or
// the standard answer for a method the receiver does not implement.
class MethodResult {
public:
    enum class Kind { Success, Error, NotImplemented };

    static MethodResult success(QVariant value = {});
    static MethodResult error(QString code, QString message, QVariant details = {});
    static MethodResult notImplemented();

    Kind kind() const { return m_kind; }
    const QVariant& value() const { return m_value; }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QVariant& details() const { return m_details; }

private:
    Kind m_kind = Kind::Success;
    QVariant m_value;
    QString m_code;
    QString m_message;
    QVariant m_details;
};

// Thrown by MethodChannel::invokeMethod when the answer is not a value.
class ChannelError : public std::exception {
public:
    enum class Kind { Failed, NotImplemented, NoAnswer };

    ChannelError(Kind kind, QString code, QString message, QVariant details = {});

    Kind kind() const { return m_kind; }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QVariant& details() const { return m_details; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_code;
    QString m_message;
    QVariant m_details;
    QByteArray m_what;
};

// Called exactly once with the answer; may be called later, from the event loop.
using MethodReply = std::function<void(MethodResult)>;
using MethodHandler = std::function<void(const MethodCall& call, MethodReply reply)>;

} // namespace velmio
