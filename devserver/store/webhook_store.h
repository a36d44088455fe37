/*
 * Declares the webhook row and the store over it. Every read goes through the private list helper,
 * which joins the creator's user row, so createdByName is filled on reads and ignored by create.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velmio::devserver {

class Sql;

struct WebhookRecord {
    qint64 id = 0;
    qint64 roomId = 0;
    QString name;
    QString secret; // the capability in the webhook's address; shown again on request
    qint64 botUserId = 0;
    qint64 createdBy = 0;
    // Read from the joined users table; create writes neither this field nor id or lastUsedAt.
    QString createdByName;
    QString lastUsedAt;
    QString createdAt;
};

class WebhookStore {
public:
    explicit WebhookStore(Sql& sql)
        : sql_(sql) {}

    qint64 create(const WebhookRecord& webhook);
    std::optional<WebhookRecord> byId(qint64 id) const;
    std::optional<WebhookRecord> bySecret(const QString& secret) const;
    QList<WebhookRecord> ofRoom(qint64 roomId) const;
    void markUsed(qint64 id, const QString& now);
    void remove(qint64 id);

private:
    QList<WebhookRecord> list(const QString& tail, const QVariantList& values) const;
    Sql& sql_;
};

} // namespace velmio::devserver
