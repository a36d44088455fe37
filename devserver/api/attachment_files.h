#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmio::devserver {

struct ApiContext;
struct AttachmentRecord;

// Attachment contents on disk, under the data directory's "attachments" folder. Files are
// stored under generated names; the uploaded name is only ever metadata.
class AttachmentFiles {
public:
    explicit AttachmentFiles(ApiContext& context)
        : context_(context) {}

    // 422 unless the name is a plain file name: no path separators, not "." or "..",
    // no control characters, at most 255 characters.
    static void checkName(const QString& name);
    static QString newStoredName();
    // Writes the content; throws when the disk refuses.
    void write(const QString& storedName, const QByteArray& content) const;
    QByteArray read(const QString& storedName) const;
    void remove(const QList<AttachmentRecord>& attachments) const;
    void remove(const QString& storedName) const;

private:
    QString path(const QString& storedName) const;
    ApiContext& context_;
};

// The MIME type of a file name's extension; "application/octet-stream" when unknown.
QString mimeTypeFor(const QString& fileName);

} // namespace velmio::devserver
