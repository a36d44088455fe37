/*
 * Gives a room-list entry its derived labels and moves it between server JSON and the camelCase
 * form the screens read. type and notifyLevel stay plain strings, and the is* helpers compare them
 * with the server's words. displayName picks a title from the name, then the partner, then the
 * partners. toJson writes the derived values next to the stored fields, so readers need not
 * recompute them.
 */
#include "models/room.h"

#include "models/json_fields.h"

#include <QStringList>

namespace velmio {

using namespace Qt::Literals::StringLiterals;

bool Room::isDirect() const {
    return type == u"direct";
}

bool Room::isGroupDm() const {
    return type == u"group_dm";
}

bool Room::isDmFamily() const {
    return isDirect() || isGroupDm();
}

bool Room::isMuted() const {
    // An unset notify level counts as not muted.
    return notifyLevel == u"none"_s;
}

QString Room::displayName() const {
    // An empty name counts as no name, so a room named "" falls through to the partner rules.
    if (name && !name->isEmpty())
        return *name;
    // Checked before the plain DM case, so a self DM gets the suffix whatever its type says.
    if (isSelfDm && partner)
        return partner->name + u" (あなた)"_s;
    if (isDirect() && partner)
        return partner->name;
    // For example, partners named A and B give "A, B". A group DM with no partners falls through
    // to the untitled label.
    if (isGroupDm() && !partners.isEmpty()) {
        QStringList names;
        names.reserve(partners.size());
        for (const RoomUser& user : partners)
            names.append(user.name);
        return names.join(u", "_s);
    }
    return u"(無題)"_s;
}

Room Room::fromJson(const QJsonObject& json) {
    Room room;
    room.id = fields::requireInt(json, "id"_L1);
    room.type = fields::textOr(json, "type"_L1, u"group"_s);
    room.name = fields::optionalText(json, "name"_L1);
    room.description = fields::optionalText(json, "description"_L1);
    room.lastMessageAt = parseDateTime(json.value("last_message_at"_L1));
    room.lastMessageExcerpt = fields::optionalText(json, "last_message_excerpt"_L1);
    room.unreadCount = fields::intOrZero(json, "unread_count"_L1);
    // A present "partner" object is read strictly inside fields::within under "partner", so a
    // malformed one fails the whole room.
    if (const auto partner = fields::optionalObject(json, "partner"_L1))
        room.partner = fields::within(u"partner"_s, [&] { return RoomUser::fromJson(*partner); });
    room.partners = fields::strictList<RoomUser>(json, "partners"_L1);
    room.notifyLevel = fields::optionalText(json, "notify_level"_L1);
    room.favoritedAt = parseDateTime(json.value("favorited_at"_L1));
    // Only a JSON true counts; 1, "true" or an absent key all give false.
    room.isSelfDm = json.value("is_self_dm"_L1) == QJsonValue(true);
    // icon_path and role are type-checked but not stored.
    fields::checkText(json, "icon_path"_L1);
    fields::checkText(json, "role"_L1);
    return room;
}

QJsonObject Room::toJson() const {
    return QJsonObject{
        {"id"_L1, id},
        {"type"_L1, type},
        {"name"_L1, fields::toJson(name)},
        {"description"_L1, fields::toJson(description)},
        {"lastMessageAt"_L1, fields::toJson(lastMessageAt)},
        {"lastMessageExcerpt"_L1, fields::toJson(lastMessageExcerpt)},
        {"unreadCount"_L1, unreadCount},
        {"partner"_L1, fields::toJson(partner)},
        {"partners"_L1, fields::toJson(partners)},
        {"notifyLevel"_L1, fields::toJson(notifyLevel)},
        {"favoritedAt"_L1, fields::toJson(favoritedAt)},
        {"isSelfDm"_L1, isSelfDm},
        {"isDirect"_L1, isDirect()},
        {"isGroupDm"_L1, isGroupDm()},
        {"isDmFamily"_L1, isDmFamily()},
        {"isMuted"_L1, isMuted()},
        {"displayName"_L1, displayName()},
    };
}

} // namespace velmio
