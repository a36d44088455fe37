/*
 * Checks upload names, places attachment contents on disk under generated names, and maps names to
 * MIME types. checkName only validates the name a client sent. newStoredName supplies the name
 * that write, read and remove actually use. All three resolve that name inside the context's
 * attachments directory through path.
 */
#include "api/attachment_files.h"

#include "api/api_context.h"
#include "api/json_fields.h"
#include "server/http_error.h"
#include "store/attachment_store.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QUuid>

#include <algorithm>

namespace velmio::devserver {

namespace {

// Characters that make a name display differently from what it is (bidirectional
// overrides turn "exe.txt" around) or break it over lines.
bool isDeceptive(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
           u == 0x200F || u == 0x061C || u == 0x2028 || u == 0x2029 || u == 0x0085;
}

bool onlyDotsAndBlanks(const QString& name) {
    return std::all_of(name.cbegin(), name.cend(),
                       [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); });
}

} // namespace

void AttachmentFiles::checkName(const QString& name) {
    // Length is counted in UTF-16 units and must be from 1 to 255.
    if (name.isEmpty() || name.size() > 255)
        throw HttpError::unprocessable(QStringLiteral("ファイル名が空か長すぎます。"));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String("..") ||
        name.startsWith(QLatin1String("../")))
        throw HttpError::unprocessable(
            QStringLiteral("ファイル名にパスを含めることはできません。"));
    fields::rejectControlCharacters(name, QStringLiteral("ファイル名"));
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')) ||
        name.contains(QLatin1Char('\t')))
        throw HttpError::unprocessable(QStringLiteral("ファイル名に改行やタブは使えません。"));
    if (std::any_of(name.cbegin(), name.cend(), isDeceptive))
        throw HttpError::unprocessable(
            QStringLiteral("ファイル名に書字方向の制御文字や改行は使えません。"));
    // Runs after the empty check, since all_of is true on an empty name. Names rejected here
    // include "..." and ". .".
    if (onlyDotsAndBlanks(name))
        throw HttpError::unprocessable(
            QStringLiteral("ファイル名がドットと空白だけでできています。"));
}

QString AttachmentFiles::newStoredName() {
    // A random UUID without braces, so nothing of the uploaded name reaches the file system.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString AttachmentFiles::path(const QString& storedName) const {
    return QDir(context_.attachmentsDir()).filePath(storedName);
}

void AttachmentFiles::write(const QString& storedName, const QByteArray& content) const {
    // The folder is created on demand; mkpath also succeeds when it already exists.
    QDir().mkpath(context_.attachmentsDir());
    QFile file(path(storedName));
    // NewOnly makes the open fail on an existing file, so a stored name is never written over. A
    // short write also throws, as a StoreError rather than an HTTP error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(content) != content.size())
        throw StoreError(QStringLiteral("cannot write attachment ") + storedName);
}

QByteArray AttachmentFiles::read(const QString& storedName) const {
    QFile file(path(storedName));
    if (!file.open(QIODevice::ReadOnly))
        throw HttpError::notFound(QStringLiteral("ファイルが見つかりません。"));
    // A missing or unopenable file answers 404, the same as an unknown attachment.
    return file.readAll();
}

void AttachmentFiles::remove(const QList<AttachmentRecord>& attachments) const {
    for (const AttachmentRecord& a : attachments)
        remove(a.storedName);
}

void AttachmentFiles::remove(const QString& storedName) const {
    // The result is not checked, so a file that is already gone raises nothing.
    QFile::remove(path(storedName));
}

QString mimeTypeFor(const QString& fileName) {
    static const QMimeDatabase database;
    // Only the extension decides, not the content: "a.png" gives "image/png". An unknown extension
    // yields the default type, which becomes octet-stream below.
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name()
                                               : QStringLiteral("application/octet-stream");
}

} // namespace velmio::devserver
