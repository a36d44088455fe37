/*
 * Reads and writes a room's incoming webhook. Only the id is strict: a missing or unreadable id
 * fails with the key "id".
 */
#include "models/webhook.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

namespace {

// Null and absent both give the fallback. Any other value, string or not, is turned into text by
// jsonTextForm.
QString textFormOr(const QJsonValue& value, const QString& fallback) {
    return value.isUndefined() || value.isNull() ? fallback : jsonTextForm(value);
}

} // namespace

Webhook Webhook::fromJson(const QJsonObject& json) {
    Webhook webhook;
    const auto id = parseInt(json.value("id"_L1));
    if (!id)
        throw ParseError(u"id"_s, u"expected an integer"_s);
    webhook.id = *id;
    webhook.name = fields::textOr(json, "name"_L1, {});
    webhook.url = fields::textOr(json, "url"_L1, {});
    webhook.createdBy = textFormOr(json.value("created_by"_L1), {});
    const QString lastUsed = textFormOr(json.value("last_used_at"_L1), {});
    // A time that parses but is invalid is dropped as well, so lastUsedAt is either a valid time
    // or none. An absent or null value reaches the parser as empty text.
    if (const auto time = parseIsoDateTime(lastUsed); time && time->isValid())
        webhook.lastUsedAt = time;
    return webhook;
}

QJsonObject Webhook::toJson() const {
    return QJsonObject{
        {"id"_L1, id},
        {"name"_L1, name},
        {"url"_L1, url},
        {"createdBy"_L1, createdBy},
        {"lastUsedAt"_L1, fields::toJson(lastUsedAt)},
    };
}

} // namespace velmio
