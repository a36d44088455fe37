// Start order of the library's entry point, and the program started as a whole: its log
// lines and the libraries it has loaded by its first screen.
#include "config/app_config.h"
#include "log_capture.h"
#include "main.h"
#include "services/update/version_cache.h"
#include "wait.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QWidget>

using namespace velmio;

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startOrderLogsAndMountsRoot() {
        test::LogCapture capture;
        // The version cache is reset first so that a value left by an earlier test cannot satisfy
        // the check below.
        resetCurrentVersionCache();
        QWidget container;
        AppConfig config = AppConfig::fromBuild();
        config.version = QStringLiteral("1.0.0");
        config.buildNumber = QStringLiteral("1");

        // main gets the config, the widget to mount into and a null third member. test::await
        // waits for it to finish before the log and widget checks.
        test::await(velmio::main({config, &container, nullptr}));

        const QStringList mainLines = capture.linesStartingWith(QStringLiteral("[main]"));
        // Exactly two "[main]" lines, in order: the start line, then the Firebase failure, which
        // this test environment is expected to produce.
        QCOMPARE(mainLines.size(), 2);
        QCOMPARE(mainLines.at(0), QStringLiteral("[main] starting"));
        QVERIFY(mainLines.at(1).startsWith(QStringLiteral("[main] Firebase init failed: ")));
        // The cache joins version and build number with "+": "1.0.0" and "1" give "1.0.0+1".
        QCOMPARE(currentVersionCache().value_or(QString()), QStringLiteral("1.0.0+1"));
        // The app's root widget is found by its object name under the given container.
        QVERIFY(container.findChild<QWidget*>(QStringLiteral("VelmioApp")));
    }

    // A build pointed at a remote host over plain http would send the token in the clear.
    void plainTransportToRemoteHostIsRefused() {
        test::LogCapture capture;
        QWidget container;
        AppConfig config = AppConfig::fromBuild();
        // Only the API URL is changed, to plain http on a remote host; the rest of the build
        // config is kept.
        config.apiBaseUrl = QUrl(QStringLiteral("http://chat.example"));

        test::await(velmio::main({config, &container, nullptr}));

        // Instead of the app, main mounts a QLabel named "startupRefusal" whose text starts with
        // the refusal prefix. It logs the refusal once and never reaches Firebase initialisation.
        QVERIFY(!container.findChild<QWidget*>(QStringLiteral("VelmioApp")));
        auto* refusal = container.findChild<QLabel*>(QStringLiteral("startupRefusal"));
        QVERIFY(refusal);
        QVERIFY(refusal->text().startsWith(QStringLiteral("この接続先の設定では起動できません: ")));
        QCOMPARE(capture.count(QStringLiteral("[main] refusing to start: ")), 1);
        QCOMPARE(capture.count(QStringLiteral("[main] Firebase")), 0);
    }

    void versionCacheStaysEmptyWithoutBuildNumber() {
        resetCurrentVersionCache();
        AppConfig config;
        config.version = QStringLiteral("1.0.0");
        // With a version but no build number, initCurrentVersionCache leaves the cache empty
        // rather than caching the version alone.
        initCurrentVersionCache(config);
        QVERIFY(!currentVersionCache().has_value());
    }

    void configRejectsPlainTransportToRemoteHosts_data() {
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("valid");
        QTest::newRow("local dev") << "http://127.0.0.1:8765"
                                   << "ws"
                                   << "127.0.0.1" << true;
        QTest::newRow("localhost") << "http://localhost:8765"
                                   << "ws"
                                   << "localhost" << true;
        QTest::newRow("tls") << "https://chat.example"
                             << "wss"
                             << "ws.example" << true;
        QTest::newRow("plain api") << "http://chat.example"
                                   << "wss"
                                   << "ws.example" << false;
        QTest::newRow("plain ws") << "https://chat.example"
                                  << "ws"
                                  << "ws.example" << false;
    }

    void configRejectsPlainTransportToRemoteHosts() {
        QFETCH(QString, api);
        QFETCH(QString, scheme);
        QFETCH(QString, host);
        QFETCH(bool, valid);
        AppConfig config;
        config.apiBaseUrl = QUrl(api);
        // The identity URL gets the same value as the API URL, so each row varies one transport
        // choice.
        config.identityBaseUrl = QUrl(api);
        config.realtimeScheme = scheme;
        config.realtimeHost = host;
        // An empty validationError means the config is valid.
        QCOMPARE(config.validationError().isEmpty(), valid);
    }

    void programLogsStartThenFirebaseOnce() {
        QProcess program;
        QByteArray err;
        // stderr read while waiting for start-up is already in err; the rest is appended after
        // termination so no line is lost.
        QVERIFY(startProgram(program, err));
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
        err += program.readAllStandardError();

        const QList<QByteArray> lines = err.split('\n');
        qsizetype starting = -1;
        qsizetype firebase = -1;
        int firebaseCount = 0;
        // starting keeps the first start line and firebase the last failure line. The order check
        // and the count together require exactly one failure, after the start.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i] == "[main] starting" && starting < 0)
                starting = i;
            if (lines[i].startsWith("[main] Firebase init failed: ")) {
                firebase = i;
                ++firebaseCount;
            }
        }
        QVERIFY2(starting >= 0, err.constData());
        QVERIFY(firebase > starting);
        QCOMPARE(firebaseCount, 1);
    }

    // What only a later step needs (the update signature check's libcrypto, QtPdf for the PDF
    // preview) is loaded when that step runs, not with the program: the first screen's memory
    // and start-up work stay small.
    void programLoadsLaterLibrariesOnlyWhenUsed() {
        QProcess program;
        QByteArray err;
        QVERIFY(startProgram(program, err));
        // /proc/<pid>/maps lists the files mapped into the running process. It is read before
        // terminate because the entry disappears once the process exits; this also ties the test
        // to Linux.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
        // The app's own library must be mapped, which shows the snapshot came from a started
        // program. The update check's libcrypto and the PDF libraries must not be.
        QVERIFY(mapped.contains("/libApp.so"));
        QVERIFY(!mapped.contains("/libcrypto.so"));
        QVERIFY(!mapped.contains("/libQt6Pdf"));
        QVERIFY(!mapped.contains("/libAppPdf.so"));
    }

private:
    // Starts the built program offscreen and waits until it has set itself up.
    static bool startProgram(QProcess& program, QByteArray& err) {
        // offscreen lets the program run without a display. Separate channels keep stderr apart
        // from stdout, so only log lines are searched.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        // VELMIO_BIN must name the built program; a failed start returns false at once.
        program.start(qEnvironmentVariable("VELMIO_BIN"), {});
        if (!program.waitForStarted())
            return false;
        // Polls stderr, accumulating it into err, until the program logs "dock badge channel
        // registered", which marks it as set up; the result is whatever waitUntil returns.
        return test::waitUntil([&] {
            err += program.readAllStandardError();
            return err.contains("dock badge channel registered");
        });
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
