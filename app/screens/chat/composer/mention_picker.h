#pragma once

#include "screens/chat/composer/mention_member.h"

#include <QListWidget>

namespace velmio {

// The rows offered for an open mention, with one highlighted: each member with their picture
// (the initial until it has loaded, or without one), the everyone row with a megaphone. The
// text field keeps the focus and drives the highlight with the arrow keys; the mouse
// highlights by hovering and chooses by clicking.
class MentionPicker : public QListWidget {
    Q_OBJECT
public:
    static constexpr int maxHeight = 220;
    static constexpr int avatarSize = 24;

    explicit MentionPicker(QWidget* parent = nullptr);

    void setRows(const QList<MentionMember>& rows, int highlighted);
    const QList<MentionMember>& rows() const { return m_rows; }

Q_SIGNALS:
    void hovered(int index);
    void chosen(int index);

private:
    QIcon iconFor(const MentionMember& member);
    void pictureArrived(const QString& avatarUrl);

    QList<MentionMember> m_rows;
};

} // namespace velmio
