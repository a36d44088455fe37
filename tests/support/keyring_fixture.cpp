/*
 * Runs a private D-Bus session bus and, depending on the mode, a gnome-keyring Secret Service on
 * it, all inside a temporary directory. start() writes a bus config, launches dbus-daemon and
 * reads the address it prints. It then points DBUS_SESSION_BUS_ADDRESS at that bus and, unless the
 * mode is EmptyBus, launches the keyring with environment(). It polls until the default collection
 * resolves, and in LockedSecretService mode it then locks the login collection. The destructor
 * stops both processes and restores the variable; m_error holds the reason whenever a step returns
 * false.
 */
#include "keyring_fixture.h"

#include "end_with_test.h"
#include "wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>

namespace velmio::test {

namespace {

// Only what a session bus needs. Without a service directory nothing gets activated.
QByteArray busConfig(const QString& socketDir, const QString& serviceDir) {
    const QByteArray services = serviceDir.isEmpty()
                                    ? QByteArray()
                                    : QByteArrayLiteral("  <servicedir>") + serviceDir.toUtf8() +
                                          QByteArrayLiteral("</servicedir>\n");
    // The listen address is a unix:dir= in the run folder, so the daemon picks the socket name and
    // prints the full address; the policy lets any client own any name and send to any
    // destination.
    return QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                             "Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=") +
           socketDir.toUtf8() + QByteArrayLiteral("</listen>\n  <auth>EXTERNAL</auth>\n") +
           services +
           QByteArrayLiteral("  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                             "  </policy>\n</busconfig>\n");
}

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString secretsInterface = QStringLiteral("org.freedesktop.Secret.Service");

} // namespace

KeyringFixture::KeyringFixture(Mode mode)
    : m_mode(mode) {}

// Stops the keyring before the bus it is connected to, then puts DBUS_SESSION_BUS_ADDRESS back;
// m_hadAddress stays false unless start() recorded an earlier value, and in that case the variable
// is removed.
KeyringFixture::~KeyringFixture() {
    stop(m_keyring);
    stop(m_bus);
    if (m_hadAddress)
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousAddress);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

bool KeyringFixture::start() {
    // Without the temporary directory there is no place for the sockets, the config or the home
    // folder.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return false;
    }
    if (!startBus())
        return false;
    // The earlier value is saved only once the bus is up, just before it is overwritten; from here
    // on a session-bus connection made in this process reaches the private bus.
    m_hadAddress = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    m_previousAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    if (m_mode == Mode::EmptyBus)
        return true;
    // The short-circuit keeps the order: the keyring must answer before its login collection can
    // be locked, and only LockedSecretService locks it.
    return startKeyring() && (m_mode != Mode::LockedSecretService || lockDefaultCollection());
}

QProcessEnvironment KeyringFixture::environment() const {
    // Starts from the system environment and overrides only what points a child at this fixture:
    // the bus address, plus HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR inside the temporary
    // directory, so the keyring daemon and tools such as secret-tool share the same files.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = m_dir.filePath(QStringLiteral("home"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    // The child inherits no DISPLAY from the system environment.
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

bool KeyringFixture::startBus() {
    const QString runDir = m_dir.filePath(QStringLiteral("run"));
    QDir().mkpath(runDir);
    // Owner-only access matches what the XDG base directory rules require of XDG_RUNTIME_DIR.
    QFile::setPermissions(runDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(m_dir.filePath(QStringLiteral("home/data")));
    QString serviceDir;
    if (m_mode == Mode::LockedSecretService) {
        serviceDir = m_dir.filePath(QStringLiteral("services"));
        // Only LockedSecretService gets a service folder, which holds the prompter files; the
        // other modes pass an empty serviceDir to busConfig.
        if (!writeUnansweredPrompters(serviceDir))
            return false;
    }
    const QString configPath = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfig(runDir, serviceDir)) < 0) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    config.close();

    m_bus.setProcessChannelMode(QProcess::SeparateChannels);
    endWithTest(m_bus);
    // --nofork keeps the daemon as this QProcess's child, so stop() can end it, and
    // --print-address=1 writes the bus address to standard output, which SeparateChannels keeps
    // readable.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(5000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        return false;
    }
    // The address arrives as one line; once the start succeeds, up to 10s are allowed for it.
    if (!waitUntil([this] { return m_bus.canReadLine(); }, 10s)) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    // trimmed() drops the trailing newline; an empty address makes start() fail.
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    return !m_address.isEmpty();
}

bool KeyringFixture::startKeyring() {
    m_keyring.setProcessEnvironment(environment());
    // Standard error goes to the test's output, and standard input stays writable for the
    // password.
    m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTest(m_keyring);
    // --unlock makes the daemon read a password from standard input, --foreground keeps it a child
    // process, and --components=secrets starts only the Secret Service.
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                     QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(5000)) {
        m_error = QStringLiteral("gnome-keyring-daemon did not start: ") + m_keyring.errorString();
        return false;
    }
    // The login keyring is created with, and unlocked by, the empty password read here.
    m_keyring.write("\n");
    // Closing standard input ends the password, so the daemon does not wait for more.
    m_keyring.closeWriteChannel();
    if (!waitForDefaultCollection()) {
        m_error = QStringLiteral("the keyring did not come up on the test bus");
        return false;
    }
    return true;
}

bool KeyringFixture::waitForDefaultCollection() {
    const QString connectionName = QStringLiteral("keyring-fixture-probe");
    bool ready = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, connectionName);
        ready = waitUntil(
            [&bus] {
                if (!bus.interface()->isServiceRegistered(secretsName))
                    return false;
                auto call = QDBusMessage::createMethodCall(
                    secretsName, secretsPath, secretsInterface, QStringLiteral("ReadAlias"));
                call << QStringLiteral("default");
                const QDBusMessage answer = bus.call(call, QDBus::Block, 2000);
                return answer.type() == QDBusMessage::ReplyMessage &&
                       !answer.arguments().isEmpty() &&
                       answer.arguments().first().value<QDBusObjectPath>().path() !=
                           QLatin1String("/");
            },
            15s);
    }
    // Runs after the block has destroyed its QDBusConnection, so the named connection is closed
    // and a later call with the same name opens a fresh one.
    QDBusConnection::disconnectFromBus(connectionName);
    return ready;
}

// gnome-keyring asks the desktop's prompter to unlock a locked keyring. The stand-in is
// started by the bus as the prompter but never takes its name, so the prompt never
// answers; it leaves with the bus.
bool KeyringFixture::writeUnansweredPrompters(const QString& serviceDir) {
    QDir().mkpath(serviceDir);
    // Both prompter names get a service file, so whichever one gnome-keyring asks for is activated
    // by the bus.
    for (const QString& name : {QStringLiteral("org.gnome.keyring.SystemPrompter"),
                                QStringLiteral("org.gnome.keyring.PrivatePrompter")}) {
        // The file is <name>.service, written in the folder that busConfig lists as the
        // servicedir.
        QFile service(serviceDir + QLatin1Char('/') + name + QStringLiteral(".service"));
        const QByteArray text = QByteArrayLiteral("[D-BUS Service]\nName=") + name.toUtf8() +
                                QByteArrayLiteral("\nExec=/usr/bin/dbus-monitor --session\n");
        if (!service.open(QIODevice::WriteOnly) || service.write(text) < 0) {
            m_error = QStringLiteral("cannot write the prompter's service file");
            return false;
        }
    }
    return true;
}

// Sends Lock for the login collection, then reads its Locked property; success needs both replies
// and Locked true. A Lock reply alone, with Locked still false, sets m_error.
bool KeyringFixture::lockDefaultCollection() {
    const QString connectionName = QStringLiteral("keyring-fixture-lock");
    bool locked = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, connectionName);
        const QString login = QStringLiteral("/org/freedesktop/secrets/collection/login");
        auto call = QDBusMessage::createMethodCall(secretsName, secretsPath, secretsInterface,
                                                   QStringLiteral("Lock"));
        // Lock takes an array of object paths, passed here as a one-element
        // QList<QDBusObjectPath>.
        call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(login)});
        const QDBusMessage answer = bus.call(call, QDBus::Block, 5000);
        auto property = QDBusMessage::createMethodCall(
            secretsName, login, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        // Properties.Get returns the value wrapped in a variant, hence the QDBusVariant unwrapping
        // below.
        property << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
        const QDBusMessage state = bus.call(property, QDBus::Block, 5000);
        locked = answer.type() == QDBusMessage::ReplyMessage &&
                 state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty() &&
                 state.arguments().first().value<QDBusVariant>().variant().toBool();
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (!locked)
        m_error = QStringLiteral("the login keyring could not be locked");
    return locked;
}

void KeyringFixture::stop(QProcess& process) {
    // A process that never started, or has already exited, is left alone.
    if (process.state() == QProcess::NotRunning)
        return;
    // Sends a terminate request first; if the process has not exited after 3s, it is killed and
    // given up to another 3s.
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace velmio::test
