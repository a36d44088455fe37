#pragma once

#include <QColor>

namespace velmio {

// Avatars' colours (AppTheme::avatar): the initial's circle and the presence dot.
struct AvatarPalette {
    QColor background{0xFFCAD2D5}; // behind the initial, while there is no picture
    QColor initial{0xFF3A4649};
    QColor ring{Qt::white}; // around the presence dot, in the colour of what lies beneath
    QColor online{0xFF22C55E};
    QColor away{0xFFFBBF24};
};

} // namespace velmio
