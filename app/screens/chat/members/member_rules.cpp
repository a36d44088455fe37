/*
 * Ranks member roles and provides the helpers that the members sheet uses: a stable sort by rank
 * and then by name, a lookup of one user's entry, the owner test built on that lookup, and the
 * chip label for a role. Any role other than "owner" or "admin" ranks 2 and gets no chip.
 */
#include "screens/chat/members/member_rules.h"

#include <algorithm>

namespace velmio {

int roleRank(const QString& role) {
    if (role == QLatin1String("owner"))
        return 0;
    if (role == QLatin1String("admin"))
        return 1;
    return 2;
}

QList<RoomMember> sortedMembers(QList<RoomMember> members) {
    std::stable_sort(members.begin(), members.end(), [](const RoomMember& a, const RoomMember& b) {
        const int ra = roleRank(a.role);
        const int rb = roleRank(b.role);
        if (ra != rb)
            return ra < rb;
        // Compares by character code and is case-sensitive, so "Bob" comes before "alice". Equal
        // names keep their input order because the sort is stable.
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return members;
}

std::optional<RoomMember> memberWithId(const QList<RoomMember>& members,
                                       std::optional<qint64> userId) {
    if (!userId)
        return std::nullopt;
    for (const auto& member : members) {
        if (member.id == *userId)
            return member;
    }
    return std::nullopt;
}

bool isOwner(const QList<RoomMember>& members, std::optional<qint64> userId) {
    const auto self = memberWithId(members, userId);
    return self && self->role == QLatin1String("owner");
}

std::optional<QString> roleChipText(const QString& role) {
    if (role == QLatin1String("owner"))
        return QStringLiteral("オーナー");
    if (role == QLatin1String("admin"))
        return QStringLiteral("管理者");
    return std::nullopt;
}

} // namespace velmio
