/*
 * Reads an attachment: id and size are lenient integers that become 0 when missing or unreadable,
 * name and MIME type are strict texts, and path is only checked; toJson adds the derived isImage.
 */
#include "models/message_attachment.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

bool MessageAttachment::isImage() const {
    // A case-insensitive prefix test, so "IMAGE/png" counts; no MIME type gives false.
    return mimeType && mimeType->startsWith(u"image/"_s, Qt::CaseInsensitive);
}

MessageAttachment MessageAttachment::fromJson(const QJsonObject& json) {
    MessageAttachment attachment;
    attachment.id = fields::intOrZero(json, "id"_L1);
    attachment.originalName = fields::textOr(json, "original_name"_L1, {});
    attachment.mimeType = fields::optionalText(json, "mime_type"_L1);
    attachment.sizeBytes = fields::intOrZero(json, "size_bytes"_L1);
    fields::checkText(json, "path"_L1);
    return attachment;
}

QJsonObject MessageAttachment::toJson() const {
    return QJsonObject{
        {"id"_L1, id},
        {"originalName"_L1, originalName},
        {"mimeType"_L1, fields::toJson(mimeType)},
        {"sizeBytes"_L1, sizeBytes},
        {"isImage"_L1, isImage()},
    };
}

} // namespace velmio
