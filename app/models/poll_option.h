#pragma once

#include <QJsonObject>
#include <QList>

namespace velmio {

// The votes for one option of a poll.
struct PollOption {
    qint64 count = 0;
    QList<qint64> userIds; // the voters

    // From one tally entry ("count", "user_ids"); never fails.
    static PollOption fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
