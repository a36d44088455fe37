/*
 * Turns an ApiRequestBody into what goes on the wire. encoded() serialises the JSON or URL-encoded
 * form kinds to bytes. openMultipart() builds a multipart form whose file parts are open QFile
 * devices owned by that form. The builders only record values and paths; a file is first checked
 * when openMultipart runs, and each call opens its files afresh.
 */
#include "services/api/api_request_body.h"

#include "services/api/api_error.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QUrl>

namespace velmio {

namespace {

// A quoted value of Content-Disposition: UTF-8 as browsers send it, with the quote and line
// breaks escaped so that a file name cannot end the header or add one.
QByteArray quoted(const QString& value) {
    QByteArray bytes = value.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

QByteArray contentTypeFor(const QString& fileName) {
    // The database is shared across calls, and matching by extension never reads the file. An
    // unknown extension gives the default type, which is sent as application/octet-stream.
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isDefault() ? QByteArrayLiteral("application/octet-stream") : type.name().toUtf8();
}

} // namespace

ApiRequestBody ApiRequestBody::jsonArray(QJsonArray array) {
    ApiRequestBody body(Kind::Json);
    body.m_jsonArray = std::move(array);
    // This flag picks which of the two JSON members encoded() serialises; the object member stays
    // empty here.
    body.m_isArray = true;
    return body;
}

ApiRequestBody ApiRequestBody::form(QList<std::pair<QString, QString>> fields) {
    ApiRequestBody body(Kind::Form);
    body.m_fields = std::move(fields);
    return body;
}

ApiRequestBody& ApiRequestBody::addText(QString name, QString value) {
    m_parts.append(Part{std::move(name), std::move(value), {}});
    return *this;
}

ApiRequestBody& ApiRequestBody::addFile(QString name, QString filePath) {
    m_parts.append(Part{std::move(name), {}, std::move(filePath)});
    return *this;
}

std::unique_ptr<QHttpMultiPart> ApiRequestBody::openMultipart() const {
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const Part& part : m_parts) {
        QHttpPart http;
        QByteArray disposition = "form-data; name=" + quoted(part.name);
        if (!part.isFile()) {
            http.setRawHeader("Content-Disposition", disposition);
            http.setBody(part.value.toUtf8());
            multipart->append(http);
            continue;
        }
        // Only the last path component is sent as the file name, so local directories do not reach
        // the server.
        const QString fileName = QFileInfo(part.filePath).fileName();
        // The file is a child of the multipart, so it is deleted along with it. That includes the
        // throw below, which destroys the unique_ptr together with every file opened so far.
        auto* file = new QFile(part.filePath, multipart.get());
        // The isFile test runs first, so a missing path or a directory fails before open. A
        // directory is reported as "not a readable file" rather than by its error string.
        if (!QFileInfo(part.filePath).isFile() || !file->open(QIODevice::ReadOnly)) {
            const QString reason = file->errorString().isEmpty() || QFileInfo(part.filePath).isDir()
                                       ? QStringLiteral("not a readable file")
                                       : file->errorString();
            throw ApiError(ApiError::Kind::Other,
                           QStringLiteral("cannot read %1: %2").arg(part.filePath, reason));
        }
        disposition += "; filename=" + quoted(fileName);
        http.setRawHeader("Content-Disposition", disposition);
        http.setRawHeader("Content-Type", contentTypeFor(fileName));
        // The device stays owned by the multipart, not by the part.
        http.setBodyDevice(file); // streamed; its size is read when the request starts
        multipart->append(http);
    }
    return multipart;
}

QByteArray ApiRequestBody::encoded() const {
    switch (m_kind) {
    case Kind::Json:
        return m_isArray ? QJsonDocument(m_jsonArray).toJson(QJsonDocument::Compact)
                         : QJsonDocument(m_json).toJson(QJsonDocument::Compact);
    case Kind::Form: {
        // Every reserved character is escaped, '+' included, so it cannot read as a space.
        QByteArray out;
        for (const auto& [name, value] : m_fields) {
            // Pairs are joined in list order. For example, fields ("a b", "x+y") and ("c", "")
            // give "a%20b=x%2By&c=".
            if (!out.isEmpty())
                out += '&';
            out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        return out;
    }
    // A multipart body goes out through openMultipart, and None carries nothing, so both give
    // empty bytes.
    case Kind::None:
    case Kind::Multipart:
        break;
    }
    return {};
}

} // namespace velmio
