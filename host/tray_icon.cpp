/*
 * Draws the tray icon and wires its menu and clicks to the showRequested and quitRequested
 * signals. The icon is a rounded square in the theme's primary colour with a "V", plus a circle
 * with the count when it is 1 or more. When no system tray is available, the constructor returns
 * early and leaves m_tray and m_menu null. setCount and isShown check m_tray, so calling them is
 * harmless then. Each setCount redraws the whole icon from a freshly built theme.
 */
#include "tray_icon.h"

#include "theme/app_theme.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include <algorithm>

namespace velmio::host {

namespace {

constexpr int iconSize = 64;

QPixmap basePixmap(const AppTheme& theme) {
    QPixmap pixmap(iconSize, iconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.primary);
    // A 2-pixel inset on each side: a 60x60 square with 14-pixel corner radii.
    painter.drawRoundedRect(QRectF(2, 2, iconSize - 4, iconSize - 4), 14, 14);
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(iconSize / 2);
    painter.setFont(font);
    painter.setPen(theme.accent);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("V"));
    return pixmap;
}

void drawBadge(QPixmap& pixmap, const AppTheme& theme, int count) {
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A circle about 37 pixels across, with its left edge at about x 27 and its top at 0, so it
    // covers the top-right corner.
    const QRectF badge(iconSize * 0.42, 0, iconSize * 0.58, iconSize * 0.58);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.unread);
    painter.drawEllipse(badge);
    QFont font = QApplication::font();
    font.setBold(true);
    // Size by digit count: up to two digits use 0.6 of about 37, giving 22 px; "1234" uses 1.4/4 =
    // 0.35, giving 12 px; the font never goes below 8 px.
    const QString text = QString::number(count);
    // The whole number, however long: the text shrinks rather than being cut.
    font.setPixelSize(
        std::max(8, int(badge.height() * (text.size() <= 2 ? 0.6 : 1.4 / text.size()))));
    painter.setFont(font);
    painter.setPen(theme.onUnread);
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(iconFor(0), this);
    // Created without a parent; the destructor deletes it.
    m_menu = new QMenu();
    m_menu->setAccessibleName(QStringLiteral("ヴェルミオ"));
    m_menu->addAction(QStringLiteral("表示"), this, &TrayIcon::showRequested);
    m_menu->addAction(QStringLiteral("終了"), this, &TrayIcon::quitRequested);
    m_tray->setContextMenu(m_menu);
    // A single click or a double click shows the window; the other activation reasons are left
    // alone.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            Q_EMIT showRequested();
    });
    // Sets the tooltip to the plain title; the icon is already the one without a badge.
    setCount(0);
    m_tray->show();
}

// The menu has no parent widget (the tray owns no window).
TrayIcon::~TrayIcon() {
    delete m_menu;
}

QIcon TrayIcon::iconFor(int count) {
    // Built on every call, so the icon follows whatever buildAppTheme returns at that moment.
    const AppTheme theme = buildAppTheme();
    QPixmap pixmap = basePixmap(theme);
    if (count >= 1)
        drawBadge(pixmap, theme, count);
    return QIcon(pixmap);
}

void TrayIcon::setCount(int count) {
    if (!m_tray)
        return;
    m_tray->setIcon(iconFor(count));
    m_tray->setToolTip(count >= 1 ? QStringLiteral("ヴェルミオ (%1)").arg(count)
                                  : QStringLiteral("ヴェルミオ"));
}

bool TrayIcon::isShown() const {
    // False when there is no tray or when the tray icon is hidden.
    return m_tray && m_tray->isVisible();
}

} // namespace velmio::host
