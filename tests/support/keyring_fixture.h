#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace velmio::test {

// A private D-Bus session bus for the test process, optionally with a real Secret Service
// (gnome-keyring-daemon, unlocked, its files in a temporary home). DBUS_SESSION_BUS_ADDRESS
// points at the bus while the fixture lives. Start it before anything touches the session
// bus: the keychain layer connects once per process.
class KeyringFixture {
public:
    enum class Mode {
        SecretService, // gnome-keyring answers org.freedesktop.secrets
        EmptyBus,      // nothing on the bus and nothing it can start
        // gnome-keyring with its login keyring locked; the unlock prompt it asks the
        // desktop for never answers (a locked keyring nobody is there to unlock)
        LockedSecretService,
    };

    explicit KeyringFixture(Mode mode);
    ~KeyringFixture();
    KeyringFixture(const KeyringFixture&) = delete;
    KeyringFixture& operator=(const KeyringFixture&) = delete;

    // Starts the processes and waits until they serve; false with `error()` otherwise.
    bool start();
    const QString& error() const { return m_error; }
    const QString& busAddress() const { return m_address; }

    // An environment for child processes (secret-tool) that talk to the same keyring.
    QProcessEnvironment environment() const;

private:
    bool startBus();
    bool startKeyring();
    bool waitForDefaultCollection();
    bool lockDefaultCollection();
    bool writeUnansweredPrompters(const QString& serviceDir);
    static void stop(QProcess& process);

    Mode m_mode;
    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    QString m_error;
    QByteArray m_previousAddress;
    bool m_hadAddress = false;
};

} // namespace velmio::test
