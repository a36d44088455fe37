/*
 * Implements the request helpers. Header look-up walks the header list in order, and the body
 * readers turn the raw bytes into a JSON object or form fields, throwing HttpError 422 when the
 * JSON cannot be parsed or is not an object.
 */
#include "server/http_request.h"

#include "server/http_error.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace velmio::devserver {

QByteArray HttpRequest::header(const QByteArray& name) const {
    // This is a linear, case-insensitive scan, so with duplicate headers the first one wins.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString HttpRequest::queryValue(const QString& key) const {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QJsonObject HttpRequest::jsonBody() const {
    if (body.trimmed().isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw HttpError::unprocessable(QStringLiteral("JSON を解析できません: ") +
                                       error.errorString());
    if (!document.isObject())
        throw HttpError::unprocessable(QStringLiteral("JSON オブジェクトが必要です。"));
    return document.object();
}

QUrlQuery HttpRequest::formBody() const {
    // The plus signs are turned into spaces first, because form encoding writes spaces as '+' and
    // QUrlQuery leaves them as they are.
    QByteArray text = body;
    text.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(text));
}

} // namespace velmio::devserver
