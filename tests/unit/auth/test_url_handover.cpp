// The URL hand-over between `velmio URL` and the program that waits for the redirect.
#include "config/app_config.h"
#include "services/auth/redirect_receiver.h"
#include "services/auth/url_handover_client.h"
#include "services/auth/url_handover_server.h"
#include "wait.h"

#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// Each test passes its own temporary directory, so no two tests share a hand-over name.
QString socketIn(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("handover"));
}

// The scheme matches the applicationId set in redirectArgumentIsOnlyOurSchemes. Only the state
// varies, so tests can tell redirects apart.
QUrl callback(const QString& state) {
    return QUrl(QStringLiteral("app.velmio.desktop://auth/callback?code=c1&state=") + state);
}

} // namespace

class TestUrlHandover : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serverReceivesWhatTheClientSends() {
        QTemporaryDir dir;
        UrlHandoverServer server(socketIn(dir));
        QVERIFY(test::await(server.listen()));
        // The spy is made after listen, so it sees only the URL sent below.
        QSignalSpy received(&server, &UrlHandoverServer::urlReceived);
        QVERIFY(test::await(UrlHandoverClient::send(server.name(), callback("s1"))));
        // The signal may already have arrived while the send was awaited. So the count is checked
        // before waiting up to 5000 ms.
        QVERIFY(received.count() == 1 || received.wait(5000));
        QCOMPARE(received.at(0).at(0).toUrl(), callback("s1"));
    }

    // A second server cannot take a name a live server holds. A file at a path where nobody
    // accepts can be taken over.
    void nameHeldByLiveProgramIsNotTakenButLeftoverIs() {
        QTemporaryDir dir;
        UrlHandoverServer first(socketIn(dir));
        QVERIFY(test::await(first.listen()));
        UrlHandoverServer second(socketIn(dir));
        QVERIFY(!test::await(second.listen()));

        // A socket file whose program is gone: nobody accepts on it any more.
        QFile leftover(socketIn(dir) + QStringLiteral(".stale"));
        // This is an ordinary empty file, not a socket, with no program behind it.
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        UrlHandoverServer third(leftover.fileName());
        QVERIFY(test::await(third.listen()));
    }

    void sendFailsWhenNobodyListens() {
        QTemporaryDir dir;
        // With nobody listening, the send must report failure within its 500 ms bound instead of
        // hanging.
        QVERIFY(!test::await(UrlHandoverClient::send(socketIn(dir), callback("s"), 500ms)));
    }

    void redirectArgumentIsOnlyOurSchemes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("taken");
        // Only a two-element argument list, program and one URL in the callback or logout scheme
        // of the applicationId, is taken. Other schemes, a missing URL or an extra argument all
        // give no value.
        QTest::newRow("callback") << QStringList{"velmio", callback("s").toString()} << true;
        QTest::newRow("logout") << QStringList{"velmio",
                                               "app.velmio.desktop.logout://logout-complete"}
                                << true;
        QTest::newRow("web page") << QStringList{"velmio", "https://example.com/"} << false;
        QTest::newRow("other app") << QStringList{"velmio", "app.other://auth/callback"} << false;
        QTest::newRow("no argument") << QStringList{"velmio"} << false;
        QTest::newRow("extra argument")
            << QStringList{"velmio", callback("s").toString(), "--x"} << false;
    }

    void redirectArgumentIsOnlyOurSchemes() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, taken);
        // Only applicationId is set, and it is all redirectArgument needs here.
        AppConfig config;
        config.applicationId = QStringLiteral("app.velmio.desktop");
        QCOMPARE(UrlHandoverClient::redirectArgument(arguments, config).has_value(), taken);
    }

    void receiverHandsTheAcceptedRedirectToTheWaiter() {
        QTemporaryDir dir;
        RedirectReceiver receiver(socketIn(dir));
        // The predicate accepts only state=s2. The "other" redirect sent first is passed over and
        // the wait goes on.
        auto waiting =
            receiver.wait([](const QUrl& url) { return url.query().contains("state=s2"); }, 5s);
        // The sends below need a listener, so the test waits until the receiver is listening.
        QVERIFY(test::waitUntil([&] { return receiver.isListening(); }));
        QVERIFY(test::await(UrlHandoverClient::send(socketIn(dir), callback("other"))));
        QVERIFY(test::await(UrlHandoverClient::send(socketIn(dir), callback("s2"))));
        const auto result = test::await(std::move(waiting));
        QCOMPARE(result.outcome, RedirectReceiver::Outcome::Received);
        QCOMPARE(result.url, callback("s2"));
    }

    // Starting the second wait ends the first at once as Superseded. The second, never answered,
    // ends after 100 ms as TimedOut.
    void newerWaitSupersedesAndTimeLimitEnds() {
        QTemporaryDir dir;
        RedirectReceiver receiver(socketIn(dir));
        auto accept = [](const QUrl&) { return true; };
        auto first = receiver.wait(accept, 5s);
        auto second = receiver.wait(accept, 100ms);
        QCOMPARE(test::await(std::move(first)).outcome, RedirectReceiver::Outcome::Superseded);
        QCOMPARE(test::await(std::move(second)).outcome, RedirectReceiver::Outcome::TimedOut);
    }

    // The program started by the browser with a redirect hands it over and exits at once,
    // without a window (no display is needed).
    void programStartedWithRedirectHandsItOver() {
        // The directory is made owner-only and set as XDG_RUNTIME_DIR before defaultName is
        // computed and before the program's environment is copied, so both sides derive the name
        // from it.
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        AppConfig config = AppConfig::fromBuild();
        UrlHandoverServer server(UrlHandoverServer::defaultName(config));
        QVERIFY(test::await(server.listen()));
        QSignalSpy received(&server, &UrlHandoverServer::urlReceived);

        const QUrl redirect(config.applicationId + QStringLiteral(".logout://logout-complete"));
        QProcess program;
        auto environment = QProcessEnvironment::systemEnvironment();
        // No such display platform exists. A program that tried to open a window would fail, so a
        // clean exit with code 0 shows the hand-over needed none.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none-such"));
        program.setProcessEnvironment(environment);
        // VELMIO_BIN gives the path of the built program. The redirect is its only argument, as a
        // browser would pass it.
        program.start(qEnvironmentVariable("VELMIO_BIN"), {redirect.toString()});
        QVERIFY(test::waitUntil([&] { return program.state() == QProcess::NotRunning; }, 10s));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(received.count() == 1 || received.wait(5000));
        QCOMPARE(received.at(0).at(0).toUrl(), redirect);
    }
};

QTEST_GUILESS_MAIN(TestUrlHandover)
#include "test_url_handover.moc"
