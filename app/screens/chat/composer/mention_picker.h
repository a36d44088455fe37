#pragma once

#include "screens/chat/composer/mention_member.h"
#include "screens/chat/composer/picker_list.h"

namespace velmio {

// The rows offered for an open mention, with one highlighted: each member with their picture
// (the initial until it has loaded, or without one), the everyone row with a megaphone.
class MentionPicker : public PickerList {
    Q_OBJECT
public:
    static constexpr int avatarSize = 24;

    explicit MentionPicker(QWidget* parent = nullptr);

    void setRows(const QList<MentionMember>& rows, int highlighted);
    const QList<MentionMember>& rows() const { return m_rows; }

private:
    QIcon iconFor(const MentionMember& member);
    void pictureArrived(const QString& avatarUrl);

    QList<MentionMember> m_rows;
};

} // namespace velmio
