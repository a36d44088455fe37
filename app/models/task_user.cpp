/*
 * Reads and writes a task's assignee or creator by name and avatar only. The id must be present as
 * an integer but is then dropped.
 */
#include "models/task_user.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

TaskUser TaskUser::fromJson(const QJsonObject& json) {
    fields::requireInt(json, "id"_L1); // checked, not kept
    TaskUser user;
    user.name = fields::textOr(json, "name"_L1, {});
    user.avatarUrl = fields::optionalText(json, "avatar_url"_L1);
    return user;
}

QJsonObject TaskUser::toJson() const {
    return QJsonObject{{"name"_L1, name}, {"avatarUrl"_L1, fields::toJson(avatarUrl)}};
}

} // namespace velmio
