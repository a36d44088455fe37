#pragma once

#include "theme/vector_icon.h"

#include <QToolButton>

namespace velmio {

// A button that shows only an icon. It is named by its action (the accessible name
// and the tooltip), never by its symbol, and Enter or Return press it like Space.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    IconButton(VectorIcon icon, const QColor& color, const QString& action,
               QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velmio
