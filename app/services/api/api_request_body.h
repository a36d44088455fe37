#pragma once

#include "services/api/upload_progress.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

class QHttpMultiPart;

namespace velmio {

// What a request carries: nothing, JSON, URL-encoded form fields, or multipart form data
// whose file parts are streamed from disk when the request is sent.
class ApiRequestBody {
public:
    enum class Kind { None, Json, Form, Multipart };

    struct Part {
        QString name;
        QString value;    // a text field's value
        QString filePath; // set for a file part
        bool isFile() const { return !filePath.isEmpty(); }
    };

    ApiRequestBody() = default;
    ApiRequestBody(QJsonObject json) // NOLINT: a map is sent as JSON
        : m_kind(Kind::Json)
        , m_json(std::move(json)) {}

    static ApiRequestBody jsonArray(QJsonArray array);
    static ApiRequestBody form(QList<std::pair<QString, QString>> fields);
    static ApiRequestBody multipart() { return ApiRequestBody(Kind::Multipart); }

    // Multipart builders, in the order the parts are sent.
    ApiRequestBody& addText(QString name, QString value);
    ApiRequestBody& addFile(QString name, QString filePath);

    // Progress and cancelling of the upload (multipart bodies); none by default.
    ApiRequestBody& setUploadProgress(UploadProgress* progress) {
        m_progress = progress;
        return *this;
    }
    UploadProgress* uploadProgress() const { return m_progress; }

    Kind kind() const { return m_kind; }
    // The JSON text, or the URL-encoded form, ready to send.
    QByteArray encoded() const;
    const QList<Part>& parts() const { return m_parts; }
    // The multipart form with every file opened for streaming; throws an ApiError naming
    // the first file that cannot be read.
    std::unique_ptr<QHttpMultiPart> openMultipart() const;

private:
    explicit ApiRequestBody(Kind kind)
        : m_kind(kind) {}

    Kind m_kind = Kind::None;
    QJsonObject m_json;
    QJsonArray m_jsonArray;
    bool m_isArray = false;
    QList<std::pair<QString, QString>> m_fields;
    QList<Part> m_parts;
    QPointer<UploadProgress> m_progress;
};

} // namespace velmio
