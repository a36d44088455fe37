/*
 * Serves the host side of three method channels (dock, notify and updater) and ties them to the
 * tray icon, the main window, desktop notifications and the administrator runner. The constructor
 * creates those helpers as children, routes tray and notification signals back into the delegate,
 * and checks whether a notification service exists. The channel handlers are installed only when
 * registerChannels is called. Badge counts flow from setBadge to the tray, the window and the
 * launcher. A notification may wait for an icon download before posting, and a click both tells
 * the channel and restores the window.
 */
#include "app_delegate.h"

#include "config/app_config.h"
#include "core/fire_and_forget.h"
#include "core/log.h"
#include "main_window.h"
#include "services/notifications/desktop_notifier.h"
#include "tray_icon.h"

#include <QApplication>

namespace velmio::host {

namespace {

constexpr LogTag log("[AppDelegate]");

// Only a value that is really a QString counts, so a number or a map sent as the title falls back.
QString textOr(const QVariant& value, const QString& fallback) {
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

} // namespace

AppDelegate::AppDelegate(const AppConfig& config, ChannelMessenger* messenger, MainWindow* window,
                         AppDelegateOptions options, QObject* parent)
    : QObject(parent)
    , m_dock(config.channelName(QStringLiteral("/dock")), messenger, ChannelSide::Host)
    , m_notify(config.channelName(QStringLiteral("/notify")), messenger, ChannelSide::Host)
    , m_updater(config.channelName(QStringLiteral("/updater")), messenger, ChannelSide::Host)
    , m_window(window)
    , m_notifications(new FreedesktopNotifications(QDBusConnection::sessionBus(), this))
    , m_avatars(new AvatarFetcher(options.avatarLimit, this))
    , m_admin(new AdminCommandRunner(options.pkexec, this))
    , m_tray(new TrayIcon(this))
    , m_launcher(config.applicationId) {
    connect(m_tray, &TrayIcon::showRequested, this, &AppDelegate::restoreAllWindows);
    connect(m_tray, &TrayIcon::quitRequested, qApp, &QApplication::quit);
    connect(m_notifications, &FreedesktopNotifications::clicked, this,
            &AppDelegate::notificationClicked);
    connect(m_notifications, &FreedesktopNotifications::posted, this,
            &AppDelegate::notificationPosted);
    // This only logs whether a notification service is available; nothing is kept from the answer.
    requestNotificationPermission();
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::requestNotificationPermission() {
    // Nothing to grant here: notifications can be shown when a notification service exists.
    m_notifications->queryAvailable([](bool available) {
        log(QStringLiteral("UN auth granted=") +
            (available ? QStringLiteral("YES") : QStringLiteral("NO")));
    });
}

// Calls on the three channels reach the delegate only after this has run.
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
        // Only Int and LongLong count, so a count sent as 3.0 or as the text "3" sets the badge to
        // 0.
        const bool isInteger =
            count.typeId() == QMetaType::Int || count.typeId() == QMetaType::LongLong;
        reply(MethodResult::success());
        // The badge changes after the answer, in the order the calls arrived.
        QPointer<AppDelegate> self(this);
        const int value = isInteger ? count.toInt() : 0;
        QMetaObject::invokeMethod(
            this,
            [self, value] {
                // A delegate destroyed before the queued call runs is skipped.
                if (self)
                    self->setBadge(value);
            },
            Qt::QueuedConnection);
        return;
    }
    if (call.method == QLatin1String("currentBadge")) {
        // A badge never set or below 1 answers a null value; a badge of 12 answers the text "12".
        const bool shown = m_badge.has_value() && *m_badge >= 1;
        reply(MethodResult::success(shown ? QVariant(QString::number(*m_badge)) : QVariant()));
        return;
    }
    reply(MethodResult::notImplemented());
}

void AppDelegate::handleNotify(const MethodCall& call, const MethodReply& reply) {
    if (call.method == QLatin1String("isFocused")) {
        // True only while the application is the active one; any other state answers false.
        reply(MethodResult::success(QApplication::applicationState() == Qt::ApplicationActive));
        return;
    }
    if (call.method == QLatin1String("show")) {
        // The answer does not wait for the icon download or for the notification to appear.
        postLocalNotification(call.arguments.toMap());
        reply(MethodResult::success());
        return;
    }
    reply(MethodResult::notImplemented());
}

void AppDelegate::handleUpdater(const MethodCall& call, const MethodReply& reply) {
    if (call.method == QLatin1String("runAdminAppleScript")) {
        // The runner checks the script's type itself and answers through reply when the process
        // ends, which can be much later.
        m_admin->run(call.arguments.toMap().value(QStringLiteral("script")), reply);
        return;
    }
    reply(MethodResult::notImplemented());
}

// Any count is stored, including 0 or a negative number, so currentBadge can tell it apart from a
// badge never set. The log shows (clear) for any value below 1.
void AppDelegate::setBadge(int count) {
    m_badge = count;
    m_tray->setCount(count);
    if (m_window)
        m_window->setUnreadCount(count);
    fireAndForget(m_launcher.updateBadgeCount(count), log);
    const QString text = count >= 1 ? QString::number(count) : QStringLiteral("(clear)");
    log(QStringLiteral("dock badge -> ") + text);
}

void AppDelegate::postLocalNotification(const QVariantMap& arguments) {
    PostedNotification notification;
    notification.title =
        textOr(arguments.value(QStringLiteral("title")), QStringLiteral("ヴェルミオ"));
    notification.body = textOr(arguments.value(QStringLiteral("body")), QString());
    // Case is ignored, so a sound of "None" or "NONE" also makes the notification silent.
    notification.silent = textOr(arguments.value(QStringLiteral("sound")), QString()).toLower() ==
                          QLatin1String("none");
    notification.payload =
        DesktopNotifier::asTextMap(arguments.value(QStringLiteral("payload")).toMap());
    const QString icon = textOr(arguments.value(QStringLiteral("icon_url")), QString());
    // StrictMode makes a malformed address invalid, and an invalid or empty one is posted at once
    // without an image.
    const QUrl url(icon, QUrl::StrictMode);
    if (icon.isEmpty() || !url.isValid()) {
        post(notification, {});
        return;
    }
    QPointer<AppDelegate> self(this);
    // The notification is copied into the callback. If the delegate is gone when the image
    // arrives, nothing is posted.
    m_avatars->fetch(url, [self, notification](const QImage& avatar) {
        if (self)
            self->post(notification, avatar);
    });
}

void AppDelegate::post(const PostedNotification& notification, const QImage& avatar) {
    m_notifications->post(notification, NotificationImage::fromImage(avatar));
    // Launchers that ignore notifications still mark the window as wanting the user.
    if (m_window && QApplication::applicationState() != Qt::ApplicationActive)
        QApplication::alert(m_window);
}

// The channel hears of the tap before the window is restored with the click's activation token.
void AppDelegate::notificationClicked(const QVariantMap& payload, const QString& activationToken) {
    m_notify.notify(QStringLiteral("onNotificationTap"), payload);
    restoreWindow(activationToken);
}

void AppDelegate::restoreAllWindows() {
    restoreWindow({});
}

void AppDelegate::restoreWindow(const QString& activationToken) {
    // Without a window, restoring only logs.
    if (!m_window) {
        log(QStringLiteral("restoreAllWindows: sender.windows empty, cannot restore"));
        return;
    }
    m_window->restore(activationToken);
}

} // namespace velmio::host
