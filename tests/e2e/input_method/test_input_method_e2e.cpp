// A real Japanese input method, end to end: ibus with Mozc converts romaji typed (xdotool) into
// the composer of a real window. Space converts, Enter confirms the conversion (nothing is sent
// and the confirmed text is in the field), and then the send key sends: Enter, and Ctrl+Enter
// when that is the chosen send key.
//
// The test runs in two parts. The outer part (this process) starts a private display; Mozc's
// server refuses to run as root, so as root the inner part runs as the unprivileged user
// "nobody" (setpriv) with a home of its own, as do the private session bus and ibus that the
// outer part starts for it. The inner part shows the composer and types.
#include "artifacts.h"
#include "config/app_config.h"
#include "container/provider_container.h"
#include "end_with_test.h"
#include "providers/draft_providers.h"
#include "providers/preference_providers.h"
#include "screens/chat/composer/composer_text_edit.h"
#include "screens/chat/composer/message_composer.h"
#include "services/drafts/draft_storage.h"
#include "services/preferences/send_key_setting.h"
#include "wait.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <csignal>
#include <unistd.h>

using namespace velmio;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(velmio::SendKey)

namespace {

const char* const innerFlag = "VELMIO_IME_INNER";
constexpr uint nobody = 65534;

QString missingTool() {
    for (const char* tool : {"Xvfb", "setpriv", "dbus-launch", "ibus-daemon", "ibus", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    }
    if (!QFile::exists(QStringLiteral("/usr/lib/ibus-mozc/ibus-engine-mozc")))
        return QStringLiteral("ibus-mozc");
    return {};
}

// Runs a short command of the session; its standard output.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10'000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Mozc's server leaves its starter and outlives the daemon: ends every process that runs with
// this test's private home, found by its environment.
void endProcessesOf(const QString& home) {
    const QByteArray mark = "HOME=" + home.toLocal8Bit();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        if (!isNumber || pid == ::getpid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mark))
            ::kill(pid, SIGTERM);
    }
}

// Starts `program` as the input method's user: "nobody" when this process is root.
void startAsUser(QProcess& process, bool root, const QString& program,
                 const QStringList& arguments) {
    if (!root) {
        process.start(program, arguments);
        return;
    }
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=%1").arg(nobody),
                              QStringLiteral("--regid=%1").arg(nobody),
                              QStringLiteral("--clear-groups"), program} +
                      arguments);
}

} // namespace

// The outer part: a display, then the inner part as a user Mozc accepts.
class TestInputMethodOuter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void romajiConvertedConfirmedAndSent() {
        if (const QString tool = missingTool(); !tool.isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed (scripts/bootstrap)")));
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const bool root = ::geteuid() == 0;
        if (root) {
            // The unprivileged user must be able to load this program from where it was built.
            QProcess probe;
            startAsUser(probe, root, QCoreApplication::applicationFilePath(),
                        {QStringLiteral("-functions")});
            if (!probe.waitForFinished(30'000) || probe.exitCode() != 0)
                QSKIP("this build cannot be run by \"nobody\", whom the input method needs");
        }
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther);

        QProcess xvfb;
        test::endWithTest(xvfb);
        // -ac: the unprivileged inner part connects without this user's cookie.
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-ac"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x700x24")});
        QVERIFY(test::waitUntil(
            [&] { return xvfb.canReadLine() || xvfb.state() == QProcess::NotRunning; }, 15s));
        const auto stopDisplay = qScopeGuard([&] {
            xvfb.terminate();
            xvfb.waitForFinished(5000);
        });
        const QString display = QString::fromLatin1(xvfb.readLine()).trimmed();
        QVERIFY2(!display.isEmpty(), "Xvfb did not start");

        // Mozc starts in Japanese input rather than direct input.
        const QString mozc = home.filePath(QStringLiteral(".config/mozc"));
        QDir().mkpath(mozc);
        QFile config(mozc + QStringLiteral("/ibus_config.textproto"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("engines {\n  name : \"mozc-jp\"\n  longname : \"Mozc\"\n  layout : "
                     "\"default\"\n  layout_variant : \"\"\n  layout_option : \"\"\n  rank : "
                     "80\n}\nactive_on_launch: True\n");
        config.close();
        QDir().mkpath(home.filePath(QStringLiteral("run")));
        if (root) {
            // Everything below the home belongs to the user the input method runs as.
            QVERIFY(QProcess::execute(QStringLiteral("chown"),
                                      {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(nobody),
                                       home.path()}) == 0);
        }
        QFile::setPermissions(home.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(innerFlag), QStringLiteral("1"));
        environment.insert(QStringLiteral("DISPLAY"), u':' + display);
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           home.filePath(QStringLiteral(".cache")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           home.filePath(QStringLiteral(".local")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("XAUTHORITY"));
        // The session's bus and ibus with Mozc, started before the window so that Qt's ibus
        // plug-in finds the daemon at once.
        QProcess bus;
        test::endWithTest(bus);
        bus.setProcessEnvironment(environment);
        startAsUser(bus, root, QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        QVERIFY(test::waitUntil([&] { return bus.canReadLine(); }, 10s));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QString::fromUtf8(bus.readLine().trimmed()));
        QProcess ibus;
        test::endWithTest(ibus);
        ibus.setProcessEnvironment(environment);
        startAsUser(ibus, root, QStringLiteral("ibus-daemon"),
                    {QStringLiteral("--replace"), QStringLiteral("--panel=disable")});
        const auto stopIbus = qScopeGuard([&] {
            QProcess exit;
            exit.setProcessEnvironment(environment);
            startAsUser(exit, root, QStringLiteral("ibus"), {QStringLiteral("exit")});
            exit.waitForFinished(5000);
            ibus.waitForFinished(5000);
            endProcessesOf(home.path());
            bus.terminate();
            bus.waitForFinished(5000);
        });
        // The daemon answers once it has read its engines.
        QVERIFY(test::waitUntil(
            [&] {
                QProcess list;
                list.setProcessEnvironment(environment);
                startAsUser(list, root, QStringLiteral("ibus"), {QStringLiteral("list-engine")});
                list.waitForFinished(10'000);
                return list.readAllStandardOutput().contains("mozc-jp");
            },
            20s));

        QProcess inner;
        test::endWithTest(inner);
        inner.setProcessEnvironment(environment);
        inner.setProcessChannelMode(QProcess::ForwardedChannels);
        const QString self = QCoreApplication::applicationFilePath();
        startAsUser(inner, root, self, {});
        QVERIFY(inner.waitForStarted(10'000));
        QVERIFY(test::waitUntil([&] { return inner.state() == QProcess::NotRunning; }, 150s));
        QCOMPARE(inner.exitStatus(), QProcess::NormalExit);
        for (const QString& picture : QDir(home.path()).entryList({QStringLiteral("*.png")}))
            QFile::copy(home.filePath(picture), test::artifactPath(picture));
        QCOMPARE(inner.exitCode(), 0);
    }
};

// The inner part: the composer in a window, xdotool typing into it through ibus and Mozc.
class TestInputMethodInner : public QObject {
    Q_OBJECT

    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<MessageComposer> m_composer;
    QStringList m_sent;

    static void xdotool(const QStringList& arguments) { run(QStringLiteral("xdotool"), arguments); }

    // The input method's text not yet confirmed, as the field shows it.
    static QString preedit(ComposerTextEdit* field) {
        const QTextLayout* layout = field->textCursor().block().layout();
        return layout ? layout->preeditAreaText() : QString();
    }

private Q_SLOTS:
    void init() {
        const QString folder = qEnvironmentVariable("HOME");
        m_sent.clear();
        m_container = std::make_unique<ProviderContainer>(AppConfig{});
        m_container->overrideWith(draftStorageProvider, [folder](ProviderContainer&) {
            return std::make_unique<DraftStorage>(folder + QStringLiteral("/drafts.ini"));
        });
        m_container->overrideWith(sendKeySettingProvider, [folder](ProviderContainer&) {
            return std::make_unique<SendKeySetting>(folder + QStringLiteral("/preferences.ini"));
        });
        m_composer = std::make_unique<MessageComposer>(
            *m_container, 1, [this](QString text, QStringList) -> QCoro::Task<bool> {
                m_sent << text;
                co_return true;
            });
        m_composer->resize(700, 260);
        m_composer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_composer.get()));
        m_composer->activateWindow();
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                 QString::number(m_composer->winId())});
        m_composer->field()->setFocus();
        QVERIFY(test::waitUntil([&] { return m_composer->field()->hasFocus(); }, 10s));
        run(QStringLiteral("ibus"), {QStringLiteral("engine"), QStringLiteral("mozc-jp")});
    }

    void cleanup() {
        m_composer.reset();
        m_container.reset();
    }

    void sendKey_data() {
        QTest::addColumn<SendKey>("choice");
        QTest::addColumn<QString>("sendKey");
        QTest::newRow("Enter で送信") << SendKey::Enter << QStringLiteral("Return");
        QTest::newRow("Ctrl+Enter で送信") << SendKey::CtrlEnter << QStringLiteral("ctrl+Return");
    }

    void sendKey() {
        QFETCH(SendKey, choice);
        QFETCH(QString, sendKey);
        m_container->read(sendKeySettingProvider).setValue(choice);
        ComposerTextEdit* field = m_composer->field();
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"),
                 QStringLiteral("nihongo")});
        QVERIFY2(test::waitUntil([&] { return field->isComposing(); }, 15s),
                 "the input method composes nothing: is Mozc running?");
        xdotool({QStringLiteral("key"), QStringLiteral("space")});
        QVERIFY(test::waitUntil([&] { return preedit(field) == QStringLiteral("日本語"); }, 10s));
        QVERIFY(field->toPlainText().isEmpty());
        // Enter confirms the conversion: the text is in the field and nothing is sent.
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY(test::waitUntil([&] { return !field->isComposing(); }, 10s));
        QCOMPARE(field->toPlainText(), QStringLiteral("日本語"));
        // The outer part files it with the other screenshots.
        m_composer->grab().save(qEnvironmentVariable("HOME") +
                                QStringLiteral("/input-method-confirmed-%1.png").arg(int(choice)));
        QTest::qWait(200);
        QVERIFY(m_sent.isEmpty());
        // Then the send key sends the confirmed text.
        xdotool({QStringLiteral("key"), sendKey});
        QVERIFY(test::waitUntil([&] { return !m_sent.isEmpty(); }, 10s));
        QCOMPARE(m_sent, QStringList{QStringLiteral("日本語")});
        QVERIFY(test::waitUntil([&] { return field->toPlainText().isEmpty(); }, 5s));
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(innerFlag)) {
        QApplication application(argc, argv);
        TestInputMethodInner inner;
        return QTest::qExec(&inner, argc, argv);
    }
    QCoreApplication application(argc, argv);
    TestInputMethodOuter outer;
    return QTest::qExec(&outer, argc, argv);
}

#include "test_input_method_e2e.moc"
