#pragma once

#include <QList>
#include <QString>

namespace velmio::devserver {

class Sql;

struct ReactionSummaryRecord {
    QString emoji;
    QList<qint64> userIds;
};

class ReactionStore {
public:
    explicit ReactionStore(Sql& sql)
        : sql_(sql) {}

    // Adds the user's reaction, or takes it back when it is there.
    void toggle(qint64 messageId, qint64 userId, const QString& emoji, const QString& now);
    // One entry per emoji, in the order each was first used.
    QList<ReactionSummaryRecord> summary(qint64 messageId) const;

private:
    Sql& sql_;
};

} // namespace velmio::devserver
