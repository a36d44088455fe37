#pragma once

#include "admin_command_runner.h"
#include "avatar_fetcher.h"
#include "channel/method_channel.h"
#include "freedesktop_notifications.h"
#include "services/platform/launcher_entry_badge.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

namespace velmio {
struct AppConfig;
}

namespace velmio::host {

class MainWindow;
class TrayIcon;

struct AppDelegateOptions {
    QString pkexec = QStringLiteral("/usr/bin/pkexec");
    std::chrono::milliseconds avatarLimit = std::chrono::seconds(3);
};

// The host's side of the dock, notify and updater channels, on this desktop's services:
// notifications on org.freedesktop.Notifications, the badge on the launcher entry, the
// tray icon and the window title, the installer through pkexec.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate(const AppConfig& config, ChannelMessenger* messenger, MainWindow* window,
                AppDelegateOptions options = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Opens the three channels; library calls made before this get no answer.
    void registerChannels();

    std::optional<int> badgeCount() const { return m_badge; }
    TrayIcon* tray() const { return m_tray; }

    // Shows the window again (tray, a second start).
    void restoreAllWindows();

Q_SIGNALS:
    // The desktop's notification service took a notification (its id), or refused it (0).
    void notificationPosted(uint id);

private:
    void handleDock(const MethodCall& call, const MethodReply& reply);
    void handleNotify(const MethodCall& call, const MethodReply& reply);
    void handleUpdater(const MethodCall& call, const MethodReply& reply);
    void setBadge(int count);
    void postLocalNotification(const QVariantMap& arguments);
    void post(const PostedNotification& notification, const QImage& avatar);
    void notificationClicked(const QVariantMap& payload, const QString& activationToken);
    void requestNotificationPermission();
    // A notification click hands over the token the notification service sent with it.
    void restoreWindow(const QString& activationToken);

    MethodChannel m_dock;
    MethodChannel m_notify;
    MethodChannel m_updater;
    QPointer<MainWindow> m_window;
    FreedesktopNotifications* m_notifications;
    AvatarFetcher* m_avatars;
    AdminCommandRunner* m_admin;
    TrayIcon* m_tray;
    LauncherEntryBadge m_launcher;
    std::optional<int> m_badge;
};

} // namespace velmio::host
