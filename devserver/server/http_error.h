#pragma once

#include <QString>

#include <stdexcept>

namespace velmio::devserver {

// Thrown by handlers to end a request with a client error: the pipeline answers
// with the status and {"message": text}.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const QString& message)
        : std::runtime_error(message.toStdString())
        , status_(status)
        , message_(message) {}
    int status() const { return status_; }
    const QString& message() const { return message_; }

    static HttpError unprocessable(const QString& message) { return {422, message}; }
    static HttpError
    forbidden(const QString& message = QStringLiteral("この操作は許可されていません。")) {
        return {403, message};
    }
    static HttpError notFound(const QString& message = QStringLiteral("見つかりません。")) {
        return {404, message};
    }

private:
    int status_;
    QString message_;
};

} // namespace velmio::devserver
