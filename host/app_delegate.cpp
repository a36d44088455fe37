#include "app_delegate.h"

#include "config/app_config.h"
#include "core/log.h"
#include "main_window.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace velmio::host {

namespace {
constexpr LogTag log("[AppDelegate]");
}

AppDelegate::AppDelegate(const AppConfig& config, ChannelMessenger* messenger, MainWindow* window,
                         QObject* parent)
    : QObject(parent)
    , m_dock(config.channelName(QStringLiteral("/dock")), messenger, ChannelSide::Host)
    , m_notify(config.channelName(QStringLiteral("/notify")), messenger, ChannelSide::Host)
    , m_updater(config.channelName(QStringLiteral("/updater")), messenger, ChannelSide::Host)
    , m_window(window) {
    installTray();
}

void AppDelegate::registerChannels() {
    // Handlers hold the delegate weakly: a call after it is gone gets no answer.
    QPointer<AppDelegate> self(this);
    m_notify.setMethodCallHandler([self](const MethodCall& call, MethodReply reply) {
        if (self)
            self->handleNotify(call, reply);
    });
    log(QStringLiteral("notify channel registered"));
    m_updater.setMethodCallHandler([self](const MethodCall& call, MethodReply reply) {
        if (self)
            self->handleUpdater(call, reply);
    });
    log(QStringLiteral("updater channel registered"));
    m_dock.setMethodCallHandler([self](const MethodCall& call, MethodReply reply) {
        if (self)
            self->handleDock(call, reply);
    });
    log(QStringLiteral("dock badge channel registered"));
}

void AppDelegate::handleDock(const MethodCall& call, const MethodReply& reply) {
    if (call.method == QLatin1String("setBadge")) {
        const QVariant count = call.arguments.toMap().value(QStringLiteral("count"));
        const bool isInteger =
            count.typeId() == QMetaType::Int || count.typeId() == QMetaType::LongLong;
        reply(MethodResult::success());
        // The badge changes after the answer, in the order the calls arrived.
        QPointer<AppDelegate> self(this);
        const int value = isInteger ? count.toInt() : 0;
        QMetaObject::invokeMethod(
            this,
            [self, value] {
                if (self)
                    self->setBadge(value);
            },
            Qt::QueuedConnection);
        return;
    }
    if (call.method == QLatin1String("currentBadge")) {
        const bool shown = m_badge.has_value() && *m_badge >= 1;
        reply(MethodResult::success(shown ? QVariant(QString::number(*m_badge)) : QVariant()));
        return;
    }
    reply(MethodResult::notImplemented());
}

void AppDelegate::handleNotify(const MethodCall& call, const MethodReply& reply) {
    if (call.method == QLatin1String("isFocused")) {
        reply(MethodResult::success(QApplication::applicationState() == Qt::ApplicationActive));
        return;
    }
    reply(MethodResult::notImplemented());
}

void AppDelegate::handleUpdater(const MethodCall& /*call*/, const MethodReply& reply) {
    reply(MethodResult::notImplemented());
}

void AppDelegate::setBadge(int count) {
    m_badge = count;
    const QString text = count >= 1 ? QString::number(count) : QStringLiteral("(clear)");
    if (m_tray) {
        m_tray->setToolTip(count >= 1 ? QStringLiteral("ヴェルミオ (%1)").arg(count)
                                      : QStringLiteral("ヴェルミオ"));
    }
    log(QStringLiteral("dock badge -> ") + text);
}

void AppDelegate::installTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
    auto* menu = new QMenu(m_window);
    menu->addAction(QStringLiteral("表示"), this, [this] {
        if (m_window)
            m_window->restore();
    });
    menu->addAction(QStringLiteral("終了"), qApp, &QApplication::quit);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this] {
        if (m_window)
            m_window->restore();
    });
    m_tray->setToolTip(QStringLiteral("ヴェルミオ"));
    m_tray->show();
}

} // namespace velmio::host
