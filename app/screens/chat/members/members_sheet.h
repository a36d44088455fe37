#pragma once

#include "models/room_member.h"
#include "widgets/bottom_sheet.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

namespace velmio {

class ProviderContainer;

// The members of a group room or group DM as the room detail held them when the sheet opened
// (it does not follow later reloads): owners, administrators, then the rest, each by name.
// Owners and administrators open the add-member sheet from it; a member leaves the room.
class MembersSheet : public BottomSheet {
    Q_OBJECT
public:
    MembersSheet(ProviderContainer& container, qint64 roomId, QList<RoomMember> members,
                 QWidget* parent);

    // Shows a sheet over `parent`'s window that deletes itself once closed.
    static MembersSheet* open(ProviderContainer& container, qint64 roomId,
                              QList<RoomMember> members, QWidget* parent);

    void showAddMember();
    QCoro::Task<> leaveRoom();

private:
    void buildLayout();
    QWidget* buildRow(const RoomMember& member, bool wide, const QSet<qint64>& online);
    std::optional<qint64> selfId() const;

    ProviderContainer& m_container;
    qint64 m_roomId;
    QList<RoomMember> m_members;
    // The screen under the sheet: notices after the sheet closed appear over it.
    QPointer<QWidget> m_anchor;
};

} // namespace velmio
