#pragma once

#include "models/room_member.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmio {

// Owners first, then administrators, then everyone else.
int roleRank(const QString& role);

// By role rank and, within one rank, by name in character-code order.
QList<RoomMember> sortedMembers(QList<RoomMember> members);

// The member entry of the user, if the user is in the list.
std::optional<RoomMember> memberWithId(const QList<RoomMember>& members,
                                       std::optional<qint64> userId);

// Only the owner deletes the group. (Who manages it is `canManageGroup` of the timeline's
// rules: the same rule decides who may invite.)
bool isOwner(const QList<RoomMember>& members, std::optional<qint64> userId);

// The chip beside a member: "オーナー", "管理者" or none.
std::optional<QString> roleChipText(const QString& role);

} // namespace velmio
