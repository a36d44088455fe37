/*
 * Reads one tally entry into a PollOption and writes it back. The count and the voter list are
 * taken as given, with no check that they agree.
 */
#include "models/poll_option.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

PollOption PollOption::fromJson(const QJsonObject& json) {
    PollOption option;
    option.count = fields::intOrZero(json, "count"_L1);
    const QJsonValue voters = json.value("user_ids"_L1);
    if (voters.isArray()) {
        const QJsonArray list = voters.toArray();
        option.userIds.reserve(list.size());
        for (const QJsonValue& voter : list)
            option.userIds.append(parseInt(voter).value_or(0));
    }
    return option;
}

QJsonObject PollOption::toJson() const {
    return QJsonObject{{"count"_L1, count}, {"userIds"_L1, fields::toJson(userIds)}};
}

} // namespace velmio
