#pragma once

#include <QDialog>

#include <optional>

class QBoxLayout;

namespace velmio {

// A modal sheet across the bottom of the window with rounded top corners. Its height is fixed,
// a share of the window's, or (by default) what its content needs up to 90% of the window;
// Escape closes it like any dialog.
class BottomSheet : public QDialog {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget* parent, int radius = -1);

    void setSheetHeight(int height);
    void setHeightShare(qreal share);

protected:
    // The small bar at the top that marks the sheet as one; added to `layout`, whose widget
    // is `owner` (the sheet itself unless its content sits in a widget of its own).
    void addDragHandle(QBoxLayout* layout, QWidget* owner = nullptr);

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeAtBottom();

    int m_radius;
    std::optional<int> m_height;
    std::optional<qreal> m_share;
};

} // namespace velmio
