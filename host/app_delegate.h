#pragma once

#include "channel/method_channel.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QSystemTrayIcon;

namespace velmio {
struct AppConfig;
}

namespace velmio::host {

class MainWindow;

// Owns the host side of the dock, notify and updater channels and the tray entry.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate(const AppConfig& config, ChannelMessenger* messenger, MainWindow* window,
                QObject* parent = nullptr);

    // Opens the three channels; library calls made before this get no answer.
    void registerChannels();

    std::optional<int> badgeCount() const { return m_badge; }

private:
    void handleDock(const MethodCall& call, const MethodReply& reply);
    void handleNotify(const MethodCall& call, const MethodReply& reply);
    void handleUpdater(const MethodCall& call, const MethodReply& reply);
    void setBadge(int count);
    void installTray();

    MethodChannel m_dock;
    MethodChannel m_notify;
    MethodChannel m_updater;
    QPointer<MainWindow> m_window;
    QSystemTrayIcon* m_tray = nullptr;
    std::optional<int> m_badge;
};

} // namespace velmio::host
