#pragma once

#include "models/poll_option.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmio {

// A poll attached to a message, with its tally.
struct Poll {
    qint64 id = 0;
    QString question;
    QStringList options;
    bool multiple = false; // several choices allowed
    std::optional<QDateTime> closesAt;
    // Votes by option index. Indexes are the server's: they may name options that do not
    // exist, and options without an entry have no votes.
    QMap<qint64, PollOption> tally;

    static Poll fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
