#include "theme/app_theme.h"

#include <QApplication>

namespace velmio {

namespace {

QString hex(const QColor& color) {
    return color.name(QColor::HexRgb);
}

} // namespace

AppTheme buildAppTheme() {
    return AppTheme{};
}

QPalette AppTheme::palette() const {
    QPalette p;
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, onSurface);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, pageBackground);
    p.setColor(QPalette::Text, onSurface);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, primary);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, hint);
    p.setColor(QPalette::Link, textButton);
    p.setColor(QPalette::ToolTipBase, snackBar);
    p.setColor(QPalette::ToolTipText, Qt::white);
    return p;
}

QString AppTheme::styleSheet() const {
    return QStringLiteral(R"(
QPushButton[role="filled"] { background: %1; color: white; border: none; border-radius: %5px; padding: 9px 18px; font-weight: 600; }
QPushButton[role="filled"]:disabled { background: %6; color: %7; }
QPushButton[role="outlined"] { background: transparent; color: %1; border: 1px solid %6; border-radius: %5px; padding: 8px 16px; }
QPushButton[role="text"] { background: transparent; color: %2; border: none; padding: 6px 10px; }
QLineEdit, QTextEdit, QPlainTextEdit { background: white; border: 1px solid %6; border-radius: %5px; padding: 6px 8px; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 1.5px solid %3; }
QFrame[role="card"] { background: white; border: 1px solid %4; border-radius: %8px; }
QLabel[role="error"] { color: %9; }
QLabel[role="muted"] { color: %7; }
QProgressBar { border: none; background: transparent; }
QProgressBar::chunk { background: %3; }
)")
        .arg(hex(primary), hex(textButton), hex(accent), hex(divider))
        .arg(controlRadius)
        .arg(hex(inputBorder), hex(hint))
        .arg(cardRadius)
        .arg(hex(error));
}

QFont scaledFont(qreal nominalPoints, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(nominalPoints * textScale);
    font.setWeight(weight);
    return font;
}

void applyAppTheme(QApplication& application, const AppTheme& theme) {
    application.setPalette(theme.palette());
    application.setStyleSheet(theme.styleSheet());
    QFont font = application.font();
    font.setPointSizeF(font.pointSizeF() * textScale);
    application.setFont(font);
}

} // namespace velmio
