#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>

class QMenu;
class QSystemTrayIcon;

namespace velmio::host {

// The program's entry in the system tray: it brings the window back, quits, and shows the
// unread count on its icon (many Linux launchers ignore the launcher-entry badge).
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // The program's icon, with a badge carrying `count` when it is 1 or more.
    static QIcon iconFor(int count);

    void setCount(int count);
    bool isShown() const;

Q_SIGNALS:
    void showRequested();
    void quitRequested();

private:
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace velmio::host
