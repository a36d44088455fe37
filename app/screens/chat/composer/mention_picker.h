#pragma once

#include "screens/chat/composer/mention_member.h"

#include <QListWidget>

namespace velmio {

// The rows offered for an open mention, with one highlighted. The text field keeps the
// focus and drives the highlight with the arrow keys; the mouse highlights by hovering and
// chooses by clicking.
class MentionPicker : public QListWidget {
    Q_OBJECT
public:
    static constexpr int maxHeight = 220;

    explicit MentionPicker(QWidget* parent = nullptr);

    void setRows(const QList<MentionMember>& rows, int highlighted);
    const QList<MentionMember>& rows() const { return m_rows; }

Q_SIGNALS:
    void hovered(int index);
    void chosen(int index);

private:
    QList<MentionMember> m_rows;
};

} // namespace velmio
