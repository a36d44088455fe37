/*
 * Declares the message and link-preview records and the store that reads and writes them. The
 * store holds a reference to a Sql object, which must outlive it.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velmio::devserver {

class Sql;

struct MessageRecord {
    qint64 id = 0;
    qint64 roomId = 0;
    qint64 userId = 0;
    // insert writes whatever type the record holds.
    QString type = QStringLiteral("normal");
    QString body;
    std::optional<qint64> quotedMessageId;
    QString editedAt;
    // Empty when the message is not pinned; setPin clears it.
    QString pinnedAt;
    std::optional<qint64> pinnedBy;
    QString createdAt;
    QString updatedAt;
};

struct LinkPreviewRecord {
    QString url;
    QString title;
    QString description;
    QString image;
    QString siteName;
};

class MessageStore {
public:
    explicit MessageStore(Sql& sql)
        : sql_(sql) {}

    qint64 insert(const MessageRecord& message);
    std::optional<MessageRecord> byId(qint64 id) const;
    // Up to `limit` messages before `beforeId` (all when 0), oldest first.
    QList<MessageRecord> page(qint64 roomId, qint64 beforeId, int limit) const;
    // Pass the first id of a page to learn whether an older page exists.
    bool hasOlder(qint64 roomId, qint64 id) const;
    QList<MessageRecord> pinned(qint64 roomId) const;
    // Messages of the user's rooms in the tenant whose body contains the text, newest first.
    QList<MessageRecord> search(qint64 tenantId, qint64 userId, const QString& text,
                                int limit) const;

    // Also sets edited_at and updated_at to now.
    void updateBody(qint64 id, const QString& body, const QString& now);
    // An empty pinnedAt and a pinnedBy of 0 are passed through nullIfEmpty and nullIfZero before
    // they are stored.
    void setPin(qint64 id, const QString& pinnedAt, qint64 pinnedBy);
    void remove(qint64 id);

    void addLinkPreview(qint64 messageId, const LinkPreviewRecord& preview);
    QList<LinkPreviewRecord> linkPreviews(qint64 messageId) const;

private:
    QList<MessageRecord> list(const QString& where, const QVariantList& values) const;
    Sql& sql_;
};

} // namespace velmio::devserver
