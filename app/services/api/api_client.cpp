#include "services/api/api_client.h"

#include "core/log.h"
#include "core/log_text.h"
#include "services/auth/token_storage.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <utility>

namespace velmio {

namespace {

const LogTag logLine("[API]");

// Watches one reply against its bounds. The connect limit runs from the start until the
// connection shows any progress. Until the request is out (a body can take long to go up),
// the receive limit runs anew after every sign of traffic; from the answer's first sign on,
// it bounds the whole answer once, so a server that drips bytes cannot hold the request
// open. The answer is taken in as it arrives and cut off once it passes the size bound.
// On expiry the reply is aborted and the reason is remembered.
class RequestWatch : public QObject {
public:
    // What the reply may hold before it is read. Qt's network thread stops reading the
    // connection while this much is waiting, so a fast server cannot pile up an answer in
    // memory faster than the checks below see it.
    static constexpr qint64 readBufferBytes = 256 * 1024;

    RequestWatch(QNetworkReply* reply, ApiClient::Timeouts limits, qint64 maxAnswerBytes)
        : QObject(reply)
        , m_receiveLimit(limits.receive)
        , m_maxAnswerBytes(maxAnswerBytes) {
        reply->setReadBufferSize(readBufferBytes);
        m_connect.setSingleShot(true);
        m_receive.setSingleShot(true);
        connect(&m_connect, &QTimer::timeout, this,
                [this, reply] { expire(reply, ApiError::Kind::ConnectionTimeout); });
        connect(&m_receive, &QTimer::timeout, this,
                [this, reply] { expire(reply, ApiError::Kind::ReceiveTimeout); });
        connect(reply, &QNetworkReply::encrypted, this, [this] { requestTraffic(); });
        connect(reply, &QNetworkReply::requestSent, this, [this] { requestTraffic(); });
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (sent > 0 && sent == total)
                answerUnderWay();
            else if (sent > 0)
                requestTraffic();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
            answerUnderWay();
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > m_maxAnswerBytes)
                tooLarge(reply);
        });
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this, reply](qint64 received, qint64) {
                    answerUnderWay();
                    if (received > m_maxAnswerBytes)
                        tooLarge(reply);
                });
        connect(reply, &QIODevice::readyRead, this, [this, reply] { takeIn(reply); });
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_connect.stop();
            m_receive.stop();
        });
        m_connect.start(limits.connect);
    }

    std::optional<ApiError> failure() const { return m_failure; }

    // The whole answer, once the reply has finished.
    QByteArray takeAnswer(QNetworkReply* reply) {
        takeIn(reply);
        return m_failure ? QByteArray() : std::exchange(m_answer, {});
    }

private:
    void requestTraffic() {
        m_connect.stop();
        if (!m_answerDeadline)
            m_receive.start(m_receiveLimit);
    }

    void answerUnderWay() {
        m_connect.stop();
        if (!m_answerDeadline) {
            m_answerDeadline = true;
            m_receive.start(m_receiveLimit);
        }
    }

    void expire(QNetworkReply* reply, ApiError::Kind kind) {
        m_failure.emplace(kind, ApiError::kindName(kind));
        reply->abort();
    }

    // Moves what the reply holds into the answer, so the reply's buffer frees up.
    void takeIn(QNetworkReply* reply) {
        if (m_failure || !reply->isOpen())
            return;
        m_answer += reply->read(m_maxAnswerBytes + 1 - m_answer.size());
        if (m_answer.size() > m_maxAnswerBytes)
            tooLarge(reply);
    }

    void tooLarge(QNetworkReply* reply) {
        if (m_failure)
            return;
        m_answer.clear();
        m_failure.emplace(ApiError::Kind::Other,
                          QStringLiteral("answer too large (over %1 bytes)").arg(m_maxAnswerBytes));
        m_connect.stop();
        m_receive.stop();
        reply->abort();
    }

    QTimer m_connect;
    QTimer m_receive;
    std::chrono::milliseconds m_receiveLimit;
    qint64 m_maxAnswerBytes;
    bool m_answerDeadline = false;
    QByteArray m_answer;
    std::optional<ApiError> m_failure;
};

// Deletes the reply once the request's coroutine is done with it, unless its manager
// already took it down.
struct ReplyGuard {
    QPointer<QNetworkReply> reply;
    ~ReplyGuard() {
        if (reply)
            reply->deleteLater();
    }
};

QJsonValue decodeBody(const QByteArray& raw) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(raw, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        if (document.isObject())
            return document.object();
        if (document.isArray())
            return document.array();
    }
    return QString::fromUtf8(raw);
}

ApiError::Kind transportKind(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return ApiError::Kind::Cancelled;
    case QNetworkReply::TimeoutError:
        return ApiError::Kind::ConnectionTimeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return ApiError::Kind::ConnectionError;
    default:
        return ApiError::Kind::Other;
    }
}

// The body as the failure line shows it: JSON in its compact form, or the text, either cut
// short (a server can send megabytes) and with control characters escaped; anything else
// empty.
QString loggedBody(const QJsonValue& body) {
    if (body.isObject())
        return logtext::outside(
            QString::fromUtf8(QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)),
            ApiClient::loggedBodyLength);
    if (body.isArray())
        return logtext::outside(
            QString::fromUtf8(QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)),
            ApiClient::loggedBodyLength);
    if (body.isString())
        return logtext::outside(body.toString(), ApiClient::loggedBodyLength);
    return {};
}

// The server's own explanation when it gives one, else the transport's.
QString serverMessage(const QJsonValue& body, const QNetworkReply* reply) {
    const QJsonValue message = body.toObject().value(QLatin1String("message"));
    return message.isString() && !message.toString().isEmpty() ? message.toString()
                                                               : reply->errorString();
}

bool sendsEmptyBody(const QByteArray& method) {
    return method == "POST" || method == "PUT" || method == "PATCH";
}

} // namespace

ApiClient::ApiClient(const AppConfig& config, TokenStorage* tokens, QObject* parent)
    : QObject(parent)
    , m_baseUrl(config.apiBaseUrl)
    , m_tokens(tokens)
    , m_network(new QNetworkAccessManager(this)) {
    // The bearer token must never follow a redirect to another origin.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ApiClient::~ApiClient() {
    // Requests still in flight end now, as cancelled, while this object is whole.
    m_closing = true;
    const auto replies = m_network->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies)
        reply->abort();
}

QUrl ApiClient::resolve(const QString& path) const {
    const QUrl relative(path);
    return relative.isRelative() ? m_baseUrl.resolved(relative) : relative;
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, QUrlQuery query) {
    return send(QByteArrayLiteral("GET"), std::move(path), std::move(query), {});
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, ApiRequestBody data) {
    return send(QByteArrayLiteral("POST"), std::move(path), {}, std::move(data));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, ApiRequestBody data) {
    return send(QByteArrayLiteral("PUT"), std::move(path), {}, std::move(data));
}

QCoro::Task<ApiResponse> ApiClient::patch(QString path, ApiRequestBody data) {
    return send(QByteArrayLiteral("PATCH"), std::move(path), {}, std::move(data));
}

QCoro::Task<ApiResponse> ApiClient::del(QString path, ApiRequestBody data) {
    return send(QByteArrayLiteral("DELETE"), std::move(path), {}, std::move(data));
}

void ApiClient::applyDefaultHeaders(QNetworkRequest& request,
                                    const std::optional<QString>& token) const {
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("X-Client-Platform", platformName);
    if (token && !token->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
}

QCoro::Task<ApiResponse> ApiClient::send(QByteArray method, QString path, QUrlQuery query,
                                         ApiRequestBody data) {
    QUrl url = resolve(path);
    if (!query.isEmpty())
        url.setQuery(query);
    // Files are opened first: one that cannot be read fails the call before anything is sent.
    std::unique_ptr<QHttpMultiPart> multipart;
    if (data.kind() == ApiRequestBody::Kind::Multipart)
        multipart = data.openMultipart();

    QPointer<ApiClient> self(this);
    std::optional<QString> token = m_tokenOverride;
    if (!token && m_tokens)
        token = co_await m_tokens->readToken();
    if (!self || self->m_closing)
        throw ApiError(ApiError::Kind::Cancelled, QStringLiteral("the client was closed"));

    QNetworkRequest request(url);
    applyDefaultHeaders(request, token);
    QNetworkReply* reply = nullptr;
    switch (data.kind()) {
    case ApiRequestBody::Kind::Multipart:
        reply = m_network->sendCustomRequest(request, method, multipart.get());
        multipart.release()->setParent(reply);
        break;
    case ApiRequestBody::Kind::Json:
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        reply = m_network->sendCustomRequest(request, method, data.encoded());
        break;
    case ApiRequestBody::Kind::Form:
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = m_network->sendCustomRequest(request, method, data.encoded());
        break;
    case ApiRequestBody::Kind::None:
        reply = sendsEmptyBody(method) ? m_network->sendCustomRequest(request, method, QByteArray())
                                       : m_network->sendCustomRequest(request, method);
        break;
    }
    ReplyGuard guard{reply};
    if (UploadProgress* progress = data.uploadProgress()) {
        connect(reply, &QNetworkReply::uploadProgress, progress, &UploadProgress::progressed);
        connect(progress, &UploadProgress::cancelRequested, reply, &QNetworkReply::abort);
        if (progress->isCancelled())
            reply->abort();
    }
    auto* watch = new RequestWatch(reply, m_timeouts, m_maxAnswerBytes);
    const QPointer<RequestWatch> watchGuard(watch);

    co_await reply;
    if (!self || !guard.reply)
        throw ApiError(ApiError::Kind::Cancelled, QStringLiteral("the client was closed"));

    ApiResponse response;
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status =
        statusAttribute.isValid() ? std::optional<int>(statusAttribute.toInt()) : std::nullopt;
    if (watchGuard)
        response.raw = watchGuard->takeAnswer(reply);
    response.data = decodeBody(response.raw);
    response.headers = reply->rawHeaderPairs();
    response.status = status.value_or(0);

    std::optional<ApiError> failure = watchGuard ? watchGuard->failure() : std::nullopt;
    if (failure) {
        response.raw.clear();
        response.data = QJsonValue();
    } else if (status && (*status < 200 || *status > 299)) {
        failure.emplace(ApiError::Kind::BadResponse, serverMessage(response.data, reply), status,
                        response.data);
    } else if (reply->error() != QNetworkReply::NoError || !status) {
        const auto kind = m_closing ? ApiError::Kind::Cancelled : transportKind(reply->error());
        failure.emplace(kind, reply->errorString(), status, status ? response.data : QJsonValue());
    }
    if (failure && !m_closing)
        reportFailure(method, url, *failure, token && !token->isEmpty());
    if (!m_closing)
        noteOutcome(failure);
    if (!failure)
        co_return response;
    throw *failure;
}

void ApiClient::noteOutcome(const std::optional<ApiError>& failure) {
    if (failure && failure->kind() == ApiError::Kind::Cancelled)
        return; // says nothing about the server
    const int status = failure ? failure->status().value_or(0) : 0;
    const bool unreachable = failure && (failure->kind() != ApiError::Kind::BadResponse ||
                                         (status >= 502 && status <= 504));
    if (unreachable == !m_reachable)
        return;
    m_reachable = !unreachable;
    logLine(m_reachable ? QStringLiteral("server answers again")
                        : QStringLiteral("server unreachable"));
    Q_EMIT reachabilityChanged(m_reachable);
}

void ApiClient::reportFailure(const QByteArray& method, const QUrl& url, const ApiError& error,
                              bool carriedToken) {
    const QString status =
        error.status() ? QString::number(*error.status()) : QStringLiteral("null");
    logLine(QString::fromLatin1(method) + QLatin1Char(' ') + logtext::url(url) +
            QStringLiteral(" → ") + status + QLatin1Char(' ') + loggedBody(error.body()));
    // Only a rejected token means a dead session. A request sent without one (a presence
    // report while signed out) must not end the session a sign-in completes meanwhile.
    if (error.status() == 401 && carriedToken && m_onUnauthorized)
        m_onUnauthorized();
}

} // namespace velmio
