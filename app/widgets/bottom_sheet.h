#pragma once

#include <QDialog>

#include <optional>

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
