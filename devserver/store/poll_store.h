#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmio::devserver {

class Sql;

struct PollRecord {
    qint64 id = 0;
    qint64 messageId = 0;
    QString question;
    QStringList options;
    bool multiple = false;
    QString closesAt;
};

class PollStore {
public:
    explicit PollStore(Sql& sql)
        : sql_(sql) {}

    qint64 create(const PollRecord& poll);
    std::optional<PollRecord> byId(qint64 id) const;
    std::optional<PollRecord> ofMessage(qint64 messageId) const;
    // A single-choice poll keeps one vote per user; a multiple-choice poll toggles each option.
    void vote(const PollRecord& poll, qint64 userId, int optionIndex);
    // Option index → voters, only for options with votes.
    QMap<int, QList<qint64>> tally(qint64 pollId) const;

private:
    std::optional<PollRecord> one(const QString& where, qint64 value) const;
    Sql& sql_;
};

} // namespace velmio::devserver
