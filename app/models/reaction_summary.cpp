/*
 * Reads and writes one emoji's count and never fails: an absent emoji becomes an empty string, and
 * the count goes through intOrZero.
 */
#include "models/reaction_summary.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

ReactionSummary ReactionSummary::fromJson(const QJsonObject& json) {
    ReactionSummary summary;
    summary.emoji = fields::textOr(json, "emoji"_L1, {});
    summary.count = fields::intOrZero(json, "count"_L1);
    return summary;
}

QJsonObject ReactionSummary::toJson() const {
    return QJsonObject{{"emoji"_L1, emoji}, {"count"_L1, count}};
}

} // namespace velmio
