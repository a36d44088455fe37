#pragma once

#include <QMainWindow>

namespace velmio::host {

// The program's one window. Its whole content area belongs to the library;
// closing it only hides the program, which keeps running until Quit.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{880, 600};

    explicit MainWindow(QWidget* parent = nullptr);

    // Where the library builds its root.
    QWidget* libraryContainer() const { return m_container; }

    // Shows the window again, raised and focused, also from minimised or hidden. The token
    // of the user's action that asked for it (a notification click) lets the compositor
    // grant the focus on Wayland.
    void restore(const QString& activationToken = {});
    // The first showing: a start asked to be hidden (at login) stays in the tray, unless
    // there is no tray to bring it back from.
    void showAtStart(bool hidden, bool trayAvailable);
    // The title carries the unread count (0 shows none).
    void setUnreadCount(int count);

Q_SIGNALS:
    void quitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* m_container;
};

} // namespace velmio::host
