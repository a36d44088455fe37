#pragma once

#include "keyring_fixture.h"

#include <QProcess>
#include <QStringList>

namespace velmio::test {

// One Notify call as the daemon received it.
struct NotifyCall {
    QString appName;
    QString title;
    QString body;
    QStringList actions;   // identifiers and labels, in pairs
    QStringList hintNames; // e.g. "image-data", "sound-name"
    QStringList hintTexts; // the text values of the hints, e.g. "message-new-instant"
};

// A real notification daemon (dunst) on a private session bus, with a bus monitor that
// records every Notify call it receives. Needs an X display (the test runs under Xvfb).
class NotificationDaemonFixture {
public:
    // On a private bus of its own, or on the bus of a running keyring fixture.
    explicit NotificationDaemonFixture(const KeyringFixture* sharedBus = nullptr);
    ~NotificationDaemonFixture();

    bool start();
    const QString& error() const { return m_error; }

    // Every Notify call seen so far, in order.
    QList<NotifyCall> calls();
    // Clicks the newest notification on screen (its default action), as the user would.
    bool clickNewest();
    // Closes every notification on screen.
    void closeAll();

private:
    bool runControl(const QStringList& arguments);
    QProcessEnvironment environment() const;
    static void stop(QProcess& process);

    KeyringFixture m_ownBus{KeyringFixture::Mode::EmptyBus};
    const KeyringFixture* m_bus;
    QProcess m_daemon;
    QProcess m_monitor;
    QByteArray m_output;
    QString m_error;
};

} // namespace velmio::test
