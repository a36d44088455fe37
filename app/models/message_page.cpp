#include "models/message_page.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

MessagePage MessagePage::fromJson(const QJsonObject& json) {
    MessagePage page;
    page.messages = fields::lenientList<ChatMessage>(json, "messages"_L1);
    page.hasMore = parseBool(json.value("has_more"_L1));
    return page;
}

QJsonObject MessagePage::toJson() const {
    return QJsonObject{
        {"messages"_L1, fields::toJson(messages)},
        {"hasMore"_L1, hasMore},
    };
}

} // namespace velmio
