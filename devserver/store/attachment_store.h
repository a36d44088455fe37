/*
 * Declares the attachment record and the store that keeps it in the attachments table. The store
 * holds only a reference to a Sql object, which must outlive it.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velmio::devserver {

class Sql;

struct AttachmentRecord {
    qint64 id = 0;
    // Reads back as 0 when the row's message_id is NULL.
    qint64 messageId = 0;
    qint64 roomId = 0;
    qint64 uploaderId = 0;
    QString originalName;
    QString mimeType;
    qint64 sizeBytes = 0;
    QString storedName; // file name under the data directory's attachments folder
};

class AttachmentStore {
public:
    explicit AttachmentStore(Sql& sql)
        : sql_(sql) {}

    qint64 insert(const AttachmentRecord& attachment, const QString& now);
    std::optional<AttachmentRecord> byId(qint64 id) const;
    QList<AttachmentRecord> ofMessage(qint64 messageId) const;
    QList<AttachmentRecord> ofRoom(qint64 roomId) const;
    void remove(qint64 id);

private:
    QList<AttachmentRecord> list(const QString& tail, const QVariantList& values) const;
    Sql& sql_;
};

} // namespace velmio::devserver
