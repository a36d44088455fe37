#pragma once

#include <QAbstractButton>

namespace velmio {

// A row or tile that is one button: a click, Enter, Return or Space presses it, Tab
// reaches it (a click does not take the focus away from where the user types) and
// the focus shows as a ring. Screen readers read it as one button with its
// accessible name; its inner labels and icons are not read one by one.
class PressableRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit PressableRow(QWidget* parent = nullptr);

    // The ring's corner radius and its inset from the row's edges.
    void setFocusShape(int radius, QMargins inset);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // What the row draws under its children (a highlight, a border); nothing by default.
    virtual void paintRow(QPainter& painter);

private:
    int m_focusRadius;
    QMargins m_focusInset;
};

} // namespace velmio
