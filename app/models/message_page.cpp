#include "models/message_page.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

MessagePage MessagePage::fromJson(const QJsonObject& json) {
    MessagePage page;
    // As strict as every other list answer: a page whose "messages" is no list, or holds
    // something other than message objects, is a broken answer, not an empty or short page.
    page.messages = fields::strictList<ChatMessage>(json, "messages"_L1);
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
