#pragma once

#include <QListWidget>

namespace velmio {

// A list of rows offered while typing (mentions, emoji), with one highlighted. The text field
// keeps the focus and drives the highlight with the arrow keys; the mouse highlights by
// hovering and chooses by clicking. At most `maxHeight` pixels high, then it scrolls.
class PickerList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int maxHeight = 220;

    PickerList(const QString& objectName, const QString& accessibleName, QWidget* parent = nullptr);

Q_SIGNALS:
    void hovered(int index);
    void chosen(int index);

protected:
    // Bold text for the highlighted row, which is made current and scrolled to; the list is
    // as high as its rows.
    void highlight(int index);
};

} // namespace velmio
