#pragma once

#include <QDialog>

#include <optional>

class QBoxLayout;

namespace velmio {

// Where a sheet opens: across the bottom of a narrow window, or centred over a wide one as a
// dialog of bounded width.
enum class SheetPlacement { Bottom, Centred };

// A modal sheet: across the bottom of the window with rounded top corners, or centred and
// rounded all round. Its height is fixed, a share of the window's, or (by default) what its
// content needs up to 90% of the window; Escape closes it like any dialog.
class BottomSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int centredMaxWidth = 560;

    explicit BottomSheet(QWidget* parent, int radius = -1);

    void setSheetHeight(int height);
    void setHeightShare(qreal share);
    void setPlacement(SheetPlacement placement);
    SheetPlacement placement() const { return m_placement; }

protected:
    // The small bar at the top that marks the sheet as one; added to `layout`, whose widget
    // is `owner` (the sheet itself unless its content sits in a widget of its own).
    void addDragHandle(QBoxLayout* layout, QWidget* owner = nullptr);

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();
    int heightWithin(int available) const;

    int m_radius;
    SheetPlacement m_placement = SheetPlacement::Bottom;
    QWidget* m_handle = nullptr;
    std::optional<int> m_height;
    std::optional<qreal> m_share;
};

} // namespace velmio
