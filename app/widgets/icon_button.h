#pragma once

#include "theme/theme_color.h"
#include "theme/vector_icon.h"

#include <QToolButton>

#include <functional>

namespace velmio {

// A button that shows only an icon. It is named by its action (the accessible name
// and the tooltip), never by its symbol, and Enter or Return press it like Space. It follows
// the theme's icon size, and with a colour role also the role's colour.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    IconButton(VectorIcon icon, const QColor& color, const QString& action,
               QWidget* parent = nullptr);
    IconButton(VectorIcon icon, ThemeColor role, const QString& action, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    IconButton(VectorIcon icon, std::function<QColor()> color, const QString& action,
               QWidget* parent);
};

} // namespace velmio
