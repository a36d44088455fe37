/*
 * Reads a link preview with strict text fields and writes it back in camelCase plus the derived
 * hasContent. The url falls back to an empty text, the other fields are optional, and a non-text
 * value under any of these keys throws.
 */
#include "models/link_preview.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

bool LinkPreview::hasContent() const {
    // An empty text counts as unset: a title of "" with nothing else gives false.
    const auto filled = [](const std::optional<QString>& text) { return text && !text->isEmpty(); };
    return filled(title) || filled(description) || filled(image);
}

LinkPreview LinkPreview::fromJson(const QJsonObject& json) {
    LinkPreview preview;
    preview.url = fields::textOr(json, "url"_L1, {});
    preview.title = fields::optionalText(json, "title"_L1);
    preview.description = fields::optionalText(json, "description"_L1);
    preview.image = fields::optionalText(json, "image"_L1);
    preview.siteName = fields::optionalText(json, "site_name"_L1);
    return preview;
}

QJsonObject LinkPreview::toJson() const {
    return QJsonObject{
        {"url"_L1, url},
        {"title"_L1, fields::toJson(title)},
        {"description"_L1, fields::toJson(description)},
        {"image"_L1, fields::toJson(image)},
        {"siteName"_L1, fields::toJson(siteName)},
        {"hasContent"_L1, hasContent()},
    };
}

} // namespace velmio
