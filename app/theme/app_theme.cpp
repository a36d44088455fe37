#include "theme/app_theme.h"

#include <QApplication>
#include <QFontDatabase>

namespace velmio {

namespace {

QString hex(const QColor& color) {
    return color.name(QColor::HexRgb);
}

AppTheme& themeInForce() {
    static AppTheme theme = buildAppTheme();
    return theme;
}

// `base` scaled by `factor`, whether the platform gave it in points or in pixels.
QFont scaled(QFont base, qreal factor) {
    if (base.pointSizeF() > 0)
        base.setPointSizeF(base.pointSizeF() * factor);
    else if (base.pixelSize() > 0)
        base.setPixelSize(qMax(1, qRound(base.pixelSize() * factor)));
    return base;
}

} // namespace

AppTheme buildAppTheme() {
    return AppTheme{};
}

const AppTheme& appTheme() {
    return themeInForce();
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
    p.setColor(QPalette::HighlightedText, onAccent);
    p.setColor(QPalette::PlaceholderText, hint);
    p.setColor(QPalette::Link, textButton);
    p.setColor(QPalette::ToolTipBase, snackBar);
    p.setColor(QPalette::ToolTipText, Qt::white);
    return p;
}

// Buttons keep a transparent border of the focus ring's width, so that the ring
// shows on focus without moving anything.
QString AppTheme::styleSheet() const {
    return QStringLiteral(R"(
QPushButton[role="filled"] { background: %1; color: %12; border: %10px solid transparent; border-radius: %5px; padding: 7px 16px; font-weight: 600; }
QPushButton[role="filled"]:disabled { background: %6; color: %7; }
QPushButton[role="outlined"] { background: transparent; color: %1; border: 1px solid %6; border-radius: %5px; padding: 8px 16px; }
QPushButton[role="text"] { background: transparent; color: %2; border: %10px solid transparent; border-radius: %5px; padding: 4px 8px; }
QPushButton[role="filled"]:focus, QPushButton[role="text"]:focus { border-color: %11; }
QPushButton[role="outlined"]:focus { border-color: %11; }
QLineEdit, QTextEdit, QPlainTextEdit { background: white; border: 1px solid %6; border-radius: %5px; padding: 6px 8px; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 1.5px solid %3; }
QFrame[role="card"] { background: white; border: 1px solid %4; border-radius: %8px; }
QLabel[role="error"] { color: %9; }
QLabel[role="muted"] { color: %7; }
QLabel[role="brand"] { color: %1; }
QLabel[role="accent"] { color: %3; }
QProgressBar { border: none; background: transparent; }
QProgressBar::chunk { background: %3; }
)")
        .arg(hex(primary), hex(textButton), hex(accent), hex(divider))
        .arg(controlRadius)
        .arg(hex(inputBorder), hex(hint))
        .arg(cardRadius)
        .arg(hex(error))
        .arg(focusRingWidth)
        .arg(hex(focusRing), hex(onPrimary));
}

QString AppTheme::sidebarStyleSheet() const {
    const SidebarPalette& s = sidebar;
    return QStringLiteral(R"(
#Sidebar { background: %1; }
#Sidebar QLabel { color: %2; background: transparent; }
#Sidebar QLabel[tone="strong"] { color: %3; }
#Sidebar QLabel[tone="secondary"] { color: %4; }
#Sidebar QLabel[tone="dim"] { color: %5; }
#Sidebar QScrollArea, #Sidebar #sidebarList { background: transparent; border: none; }
#Sidebar QScrollBar:vertical { background: transparent; width: %9px; margin: 0; border: none; }
#Sidebar QScrollBar::handle:vertical { background: %6; border-radius: %10px; min-height: 24px; }
#Sidebar QScrollBar::handle:vertical:hover { background: %5; }
#Sidebar QScrollBar::add-line:vertical, #Sidebar QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
#Sidebar QScrollBar::add-page:vertical, #Sidebar QScrollBar::sub-page:vertical { background: none; }
#Sidebar QToolButton { background: transparent; color: %2; border: %11px solid transparent; border-radius: %12px; padding: 2px; }
#Sidebar QToolButton:hover { background: %7; }
#Sidebar QToolButton:pressed { background: %6; }
#Sidebar QToolButton:focus { border-color: %8; }
#Sidebar QPushButton#searchInput, #Sidebar QPushButton#shortcutHelpButton { color: %4; background: %6; border: %11px solid transparent; border-radius: %13px; padding: 5px 8px; }
#Sidebar QPushButton#searchInput { text-align: left; }
#Sidebar QPushButton#searchInput:hover, #Sidebar QPushButton#shortcutHelpButton:hover { background: %7; }
#Sidebar QPushButton#searchInput:focus, #Sidebar QPushButton#shortcutHelpButton:focus { border-color: %8; }
#Sidebar QProgressBar { border: none; background: transparent; }
#Sidebar QProgressBar::chunk { background: %14; }
)")
        .arg(hex(s.background), hex(s.text), hex(s.strongText), hex(s.secondaryText),
             hex(s.dimText), hex(s.raised), hex(s.selected), hex(focusRing))
        .arg(scrollBarWidth)
        .arg(scrollBarWidth / 2)
        .arg(focusRingWidth)
        .arg(rowRadius)
        .arg(fieldRadius)
        .arg(hex(accent));
}

qreal AppTheme::nominalSize(TextRole role) {
    switch (role) {
    case TextRole::Micro:
        return 10;
    case TextRole::Caption:
        return 11;
    case TextRole::Small:
        return 12;
    case TextRole::Label:
        return 13;
    case TextRole::Body:
        return bodyPoints;
    case TextRole::Title:
        return 18;
    case TextRole::Heading:
        return 20;
    case TextRole::Headline:
        return 22;
    case TextRole::Display:
        return 48;
    }
    return bodyPoints;
}

QFont AppTheme::font(TextRole role, QFont::Weight weight) const {
    return scaledFont(nominalSize(role), weight);
}

QFont scaledFont(qreal nominalPoints, QFont::Weight weight) {
    QFont font = scaled(QApplication::font(), nominalPoints / bodyPoints);
    font.setWeight(weight);
    return font;
}

void applyAppTheme(QApplication& application, const AppTheme& theme) {
    themeInForce() = theme;
    application.setPalette(theme.palette());
    application.setStyleSheet(theme.styleSheet());
    // From the platform's own font, so that a second call does not scale twice.
    QFont font = scaled(QFontDatabase::systemFont(QFontDatabase::GeneralFont), textScale);
    if (!theme.fontFamilies.isEmpty())
        font.setFamilies(theme.fontFamilies);
    application.setFont(font);
}

} // namespace velmio
