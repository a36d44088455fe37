#pragma once

#include "theme/theme_color.h"
#include "theme/vector_icon.h"

#include <QWidget>

namespace velmio {

// A decorative icon of fixed size. It has no accessible name: what it means is said
// by the control or text beside it. With a colour role it takes the role's colour whenever the
// theme changes.
class IconView : public QWidget {
    Q_OBJECT
public:
    IconView(VectorIcon icon, const QColor& color, int size, QWidget* parent = nullptr);
    IconView(VectorIcon icon, ThemeColor role, int size, QWidget* parent = nullptr);

    VectorIcon icon() const { return m_icon; }
    // A rounded square behind the icon; the icon then keeps a margin of a quarter of the size.
    void setBackdrop(const QColor& color, int radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VectorIcon m_icon;
    QColor m_color;
    QColor m_backdrop;
    int m_backdropRadius = 0;
};

} // namespace velmio
