#pragma once

#include "config/app_config.h"
#include "services/api/api_error.h"
#include "services/api/api_request_body.h"
#include "services/api/api_response.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace velmio {

class TokenStorage;

// The one HTTP client towards the server: base URL, time limits, default headers, the
// bearer token read from the store before every request, one "[API]" log line per failed
// request and the unauthorised callback on every 401. Every failure reaches the caller as
// an ApiError.
class ApiClient : public QObject {
    Q_OBJECT

public:
    struct Timeouts {
        std::chrono::milliseconds connect{15'000}; // until the connection stands
        std::chrono::milliseconds receive{30'000}; // for the whole answer once it begins
    };
    using UnauthorizedHandler = std::function<void()>;

    static inline const QByteArray platformName = QByteArrayLiteral("macos");
    static constexpr int loggedBodyLength = 300;
    // Largest answer a request accepts; the JSON of the largest page is far below it, and
    // decoding costs many times the size in memory.
    static constexpr qint64 defaultMaxAnswerBytes = 8 * 1024 * 1024;

    ApiClient(const AppConfig& config, TokenStorage* tokens, QObject* parent = nullptr);
    ~ApiClient() override;

    void setUnauthorizedHandler(UnauthorizedHandler handler) {
        m_onUnauthorized = std::move(handler);
    }
    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }
    // A token used instead of the stored one (the command-line tool's --token).
    void setTokenOverride(std::optional<QString> token) { m_tokenOverride = std::move(token); }
    QUrl baseUrl() const { return m_baseUrl; }
    // A path such as "/api/mobile/auth/me" resolved against the base URL; absolute URLs
    // stay as they are.
    QUrl resolve(const QString& path) const;

    QCoro::Task<ApiResponse> get(QString path, QUrlQuery query = {});
    QCoro::Task<ApiResponse> post(QString path, ApiRequestBody data = {});
    QCoro::Task<ApiResponse> put(QString path, ApiRequestBody data = {});
    QCoro::Task<ApiResponse> patch(QString path, ApiRequestBody data = {});
    QCoro::Task<ApiResponse> del(QString path, ApiRequestBody data = {});

    // Any verb; the five above are shorthands.
    QCoro::Task<ApiResponse> send(QByteArray method, QString path, QUrlQuery query,
                                  ApiRequestBody data);

    // Whether the server answered the latest request that ended: false after no connection,
    // no answer in time or a gateway's 502–504, true again with the next answer.
    bool isReachable() const { return m_reachable; }

Q_SIGNALS:
    void reachabilityChanged(bool reachable);

private:
    void applyDefaultHeaders(QNetworkRequest& request, const std::optional<QString>& token) const;
    void reportFailure(const QByteArray& method, const QUrl& url, const ApiError& error,
                       bool carriedToken);
    void noteOutcome(const std::optional<ApiError>& failure);

    QUrl m_baseUrl;
    QPointer<TokenStorage> m_tokens;
    QNetworkAccessManager* m_network;
    UnauthorizedHandler m_onUnauthorized;
    Timeouts m_timeouts;
    qint64 m_maxAnswerBytes = defaultMaxAnswerBytes;
    std::optional<QString> m_tokenOverride;
    bool m_closing = false;
    bool m_reachable = true;
};

} // namespace velmio
