/*
 * Reads a message author and writes it back in camelCase. The name is empty when absent or null,
 * and isBot goes through parseBool, so 1 or "yes" also mark a bot.
 */
#include "models/message_user.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

MessageUser MessageUser::fromJson(const QJsonObject& json) {
    MessageUser user;
    user.name = fields::textOr(json, "name"_L1, {});
    user.avatarUrl = fields::optionalText(json, "avatar_url"_L1);
    user.isBot = parseBool(json.value("is_bot"_L1));
    return user;
}

QJsonObject MessageUser::toJson() const {
    return QJsonObject{
        {"name"_L1, name},
        {"avatarUrl"_L1, fields::toJson(avatarUrl)},
        {"isBot"_L1, isBot},
    };
}

} // namespace velmio
