/*
 * Splits multipart/form-data bodies into FormPart values. The boundary comes from the
 * Content-Type, each part between two delimiters is cut out whole and split into its headers and
 * data, and any deviation throws HttpError 422. The whole body must already be in memory, and each
 * part's data is a copy of a slice of it.
 */
#include "server/multipart_parser.h"

#include "server/http_error.h"

namespace velmio::devserver {

namespace {

HttpError malformed() {
    return HttpError::unprocessable(QStringLiteral("multipart/form-data の形式が不正です。"));
}

// Only a type starting with multipart/form-data is accepted. Surrounding quotes are removed, and a
// value that is empty or longer than 200 bytes is skipped, so the function ends in 422 if no other
// boundary parameter fits.
QByteArray boundaryOf(const QByteArray& contentType) {
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        throw HttpError::unprocessable(QStringLiteral("multipart/form-data で送信してください。"));
    for (QByteArray parameter : contentType.split(';')) {
        parameter = parameter.trimmed();
        if (parameter.toLower().startsWith("boundary=")) {
            QByteArray value = parameter.mid(9);
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            if (!value.isEmpty() && value.size() <= 200)
                return value;
        }
    }
    throw malformed();
}

// Value of `key="..."` (or unquoted) in a Content-Disposition header.
std::optional<QString> dispositionValue(const QByteArray& header, const QByteArray& key) {
    for (QByteArray parameter : header.split(';')) {
        parameter = parameter.trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != key)
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return std::nullopt;
}

FormPart parsePart(const QByteArray& raw) {
    const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        throw malformed();
    FormPart part;
    bool sawDisposition = false;
    // Header lines are split on '\n' only, and trimmed() removes each line's trailing '\r'. Lines
    // without a colon are ignored.
    for (const QByteArray& line : raw.left(headerEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-disposition") {
            sawDisposition = true;
            // A later Content-Disposition header overwrites the name, and a filename parameter,
            // even an empty one, marks the part as a file.
            part.name = dispositionValue(value, "name").value_or(QString());
            if (const auto file = dispositionValue(value, "filename")) {
                part.isFile = true;
                part.fileName = *file;
            }
        } else if (name == "content-type") {
            part.contentType = value;
        }
    }
    if (!sawDisposition || part.name.isEmpty())
        throw malformed();
    // The data is everything after the blank line, because the caller already cut off the CRLF
    // that comes before the next delimiter.
    part.data = raw.mid(headerEnd + 4);
    return part;
}

} // namespace

QList<FormPart> parseMultipart(const QByteArray& contentType, const QByteArray& body) {
    const QByteArray delimiter = "--" + boundaryOf(contentType);
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        throw malformed();
    QList<FormPart> parts;
    while (true) {
        position += delimiter.size();
        // After a delimiter, '--' ends the body (anything after it is ignored) and CRLF starts a
        // part. For example, with boundary X, '--X\r\nhead\r\n\r\ndata\r\n--X--' gives one part.
        if (body.mid(position, 2) == "--")
            return parts;
        if (body.mid(position, 2) != "\r\n")
            throw malformed();
        position += 2;
        // The search includes the leading CRLF, so text that looks like the boundary ends a part
        // only when it starts a line.
        const qsizetype next = body.indexOf("\r\n" + delimiter, position);
        if (next < 0)
            throw malformed();
        parts.append(parsePart(body.mid(position, next - position)));
        position = next + 2;
        if (parts.size() > 100)
            throw malformed();
    }
}

} // namespace velmio::devserver
