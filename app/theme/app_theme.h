#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace velmio {

// The program's one light theme: its colours, the widget palette and the
// application style sheet built from them.
struct AppTheme {
    QColor primary{0xFF3A4649};
    QColor accent{0xFFC59B49};
    QColor textButton{0xFFA37E36};
    QColor surface{Qt::white};
    QColor onSurface{0xFF1A1F21};
    QColor pageBackground{0xFFF5F7F8};
    QColor topBar{0xFF1A1F21};
    QColor navigationIndicator{0xFFF6EAC9};
    QColor navigationSelected{0xFF815F26};
    QColor navigationOther{0xFF5C6E72};
    QColor snackBar{0xFF2A3234};
    QColor divider{0xFFE3E8EA};
    QColor inputBorder{0xFFCAD2D5};
    QColor hint{0xFF7C8B90};
    QColor error{0xFFDC2626};

    int cardRadius = 14;
    int controlRadius = 10;

    QPalette palette() const;
    QString styleSheet() const;
};

AppTheme buildAppTheme();

// Every text is drawn at 15/14 of its nominal size; a larger or smaller system
// font scales all texts in the same proportion, because the application font is
// the system font scaled the same way.
inline constexpr qreal textScale = 15.0 / 14.0;

// The application font scaled for text of the given nominal point size.
QFont scaledFont(qreal nominalPoints, QFont::Weight weight = QFont::Normal);

// Applies palette, style sheet and the text scale to the whole application.
void applyAppTheme(QApplication& application, const AppTheme& theme);

} // namespace velmio
