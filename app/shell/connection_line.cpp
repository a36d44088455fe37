/*
 * Shows a one-line connection notice that follows the live service's connectionChanged signal
 * through two single-shot timers. A loss starts the grace timer, which shows the offline text only
 * if the loss outlasts it. A return stops that timer, or replaces the offline text with a
 * reconnected notice that the back timer hides. Each shown text is also announced to screen
 * readers.
 */
#include "shell/connection_line.h"

#include "services/live/live_sync_service.h"
#include "theme/app_theme.h"
#include "theme/theme_notifier.h"

#include <QAccessible>

namespace velmio {

ConnectionLine::ConnectionLine(LiveSyncService* live, QWidget* parent)
    : ConnectionLine(live, Timings{}, parent) {}

ConnectionLine::ConnectionLine(LiveSyncService* live, Timings timings, QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("connectionLine"));
    setAlignment(Qt::AlignCenter);
    setContentsMargins(12, 4, 12, 4);
    setFont(appTheme().font(TextRole::Small));
    setAutoFillBackground(true);
    // The palette takes the theme's snack bar colours, read each time this runs.
    followTheme(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, appTheme().snackBar);
        palette.setColor(QPalette::WindowText, appTheme().onSnackBar);
        setPalette(palette);
    });
    // Hidden until there is something to say.
    hide();
    m_grace.setSingleShot(true);
    m_grace.setInterval(timings.graceMs);
    connect(&m_grace, &QTimer::timeout, this, [this] { say(offlineText()); });
    m_back.setSingleShot(true);
    m_back.setInterval(timings.backShownMs);
    connect(&m_back, &QTimer::timeout, this, &QWidget::hide);
    // With no service, the line changes only through setConnected.
    if (live)
        connect(live, &LiveSyncService::connectionChanged, this, &ConnectionLine::setConnected);
}

void ConnectionLine::setConnected(bool connected) {
    // E.g. with 3000 ms of grace: lost at 0 s and back at 2 s shows nothing; lost until 5 s shows
    // the offline text from 3 s and the reconnected notice until 8 s.
    const bool sayingOffline = isVisible() && text() == offlineText();
    if (!connected) {
        m_back.stop();
        // A repeated loss while the offline text shows leaves the text and its timing alone.
        if (sayingOffline)
            return;
        // Hides a reconnected notice that is still showing and restarts the grace period.
        hide();
        m_grace.start();
        return;
    }
    m_grace.stop();
    if (sayingOffline) {
        say(QStringLiteral("再接続しました"));
        m_back.start();
    }
}

QString ConnectionLine::offlineText() {
    return QStringLiteral("サーバーに接続できません。再接続しています…");
}

void ConnectionLine::say(const QString& text) {
    setText(text);
    setAccessibleName(text);
    show();
    // Both events go out after the text is set and shown, so they carry the new name.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace velmio
