// The announced update: the account answer points at an archive the server serves itself,
// with a detached Ed25519 signature that openssl verifies, and nothing else is served.
#include "devserver_fixture.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using velmio::test::DevServerFixture;

namespace {

const QString archiveName = QStringLiteral("velmio-1.1.0+2-linux-x86_64.tar.gz");

QString testKey() {
    return qEnvironmentVariable("VELMIO_SOURCE_DIR") +
           QStringLiteral("/devserver/keys/update-test-signing-key.pem");
}

// Runs a program to its end within a bound; its exit code, or -1 when it did not end.
int run(const QString& program, const QStringList& arguments, QByteArray* errors = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return -1;
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

class TestDevServerDownloads : public QObject {
    Q_OBJECT

    QTemporaryDir files;
    QString archivePath;
    QByteArray archive;

    QString write(const QString& name, const QByteArray& content) {
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        return path;
    }

    QStringList announcing(const QStringList& more = {}) {
        return QStringList{QStringLiteral("--update-archive"), archivePath,
                           QStringLiteral("--update-version"), QStringLiteral("1.1.0+2")} +
               more;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(files.isValid());
        for (int i = 0; i < 5000; ++i)
            archive.append(static_cast<char>(i * 7 % 251));
        archivePath = write(archiveName, archive);
        QVERIFY(!archivePath.isEmpty());
    }

    void announcesAndServesASignedArchive() {
        DevServerFixture server;
        QVERIFY2(server.start({.extraArguments = announcing(
                                   {QStringLiteral("--update-signing-key"), testKey(),
                                    QStringLiteral("--update-minimum"), QStringLiteral("1.0.0")})}),
                 qPrintable(server.errorText()));
        const QString token = server.signIn(QStringLiteral("alice@velmio.test"));
        QVERIFY2(!token.isEmpty(), qPrintable(server.errorText()));
        const QJsonObject macos =
            server.request("GET", QStringLiteral("/api/mobile/auth/me"), token)
                .json()[QStringLiteral("app_versions")]
                .toObject()[QStringLiteral("macos")]
                .toObject();
        QCOMPARE(macos[QStringLiteral("latest")].toString(), QStringLiteral("1.1.0+2"));
        QCOMPARE(macos[QStringLiteral("minimum")].toString(), QStringLiteral("1.0.0"));
        const QUrl download(macos[QStringLiteral("download_url")].toString());
        QCOMPARE(download.adjusted(QUrl::RemovePath), server.baseUrl());
        QCOMPARE(download.path(), QStringLiteral("/downloads/") + archiveName);

        const auto got = server.request("GET", download.path(QUrl::FullyEncoded));
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, archive);
        const auto signature =
            server.request("GET", download.path(QUrl::FullyEncoded) + QStringLiteral(".sig"));
        QCOMPARE(signature.status, 200);
        QCOMPARE(signature.body.size(), 64);
        const QUrl notes(macos[QStringLiteral("release_notes_url")].toString());
        QCOMPARE(server.request("GET", notes.path()).status, 200);

        // The signature is the contract's: openssl verifies it with the key's public half.
        const QString sigPath = write(QStringLiteral("archive.sig"), signature.body);
        const QString publicKey = files.filePath(QStringLiteral("public.pem"));
        QCOMPARE(run(QStringLiteral("openssl"),
                     {QStringLiteral("pkey"), QStringLiteral("-in"), testKey(),
                      QStringLiteral("-pubout"), QStringLiteral("-out"), publicKey}),
                 0);
        QCOMPARE(
            run(QStringLiteral("openssl"),
                {QStringLiteral("pkeyutl"), QStringLiteral("-verify"), QStringLiteral("-pubin"),
                 QStringLiteral("-inkey"), publicKey, QStringLiteral("-rawin"),
                 QStringLiteral("-in"), archivePath, QStringLiteral("-sigfile"), sigPath}),
            0);

        // Only the exact names: no other file, and no path out of the announcement.
        for (const QString& path :
             {QStringLiteral("/downloads/velmio.sqlite"),
              QStringLiteral("/downloads/..%2Fvelmio.sqlite"), QStringLiteral("/downloads/%2e%2e"),
              QStringLiteral("/downloads/") + archiveName + "x",
              QStringLiteral("/downloads/") + archiveName + "/x",
              QStringLiteral("/downloads/app_versions.json")})
            QCOMPARE(server.request("GET", path).status, 404);
        QVERIFY(!server.log().contains(QLatin1String("PRIVATE KEY")));
    }

    void withoutAKeyNoSignatureIsServed() {
        DevServerFixture server;
        QVERIFY2(server.start({.extraArguments = announcing()}), qPrintable(server.errorText()));
        QCOMPARE(server.request("GET", QStringLiteral("/downloads/") + archiveName).status, 200);
        QCOMPARE(server.request("GET", QStringLiteral("/downloads/") + archiveName + ".sig").status,
                 404);
    }

    void withoutAnArchiveNothingIsServed() {
        DevServerFixture server;
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        QCOMPARE(server.request("GET", QStringLiteral("/downloads/") + archiveName).status, 404);
        QCOMPARE(server.request("GET", QStringLiteral("/release-notes")).status, 404);
    }

    void badAnnouncementsRefuseToStart_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        const QString missing = files.filePath(QStringLiteral("missing.tar.gz"));
        QTest::newRow("missing archive")
            << QStringList{QStringLiteral("--update-archive"), missing,
                           QStringLiteral("--update-version"), QStringLiteral("1.1.0")}
            << QStringLiteral("cannot read the update archive");
        QTest::newRow("malformed version")
            << announcing().replaceInStrings(QStringLiteral("1.1.0+2"), QStringLiteral("1.1"))
            << QStringLiteral("--update-version");
        QTest::newRow("not a key")
            << announcing({QStringLiteral("--update-signing-key"), archivePath})
            << QStringLiteral("not a readable Ed25519 private key");
        QTest::newRow("version alone")
            << QStringList{QStringLiteral("--update-version"), QStringLiteral("1.1.0")}
            << QStringLiteral("needs --update-archive");
    }

    void badAnnouncementsRefuseToStart() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QByteArray errors;
        const int code =
            run(DevServerFixture::binaryPath(),
                QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                            files.path(), QStringLiteral("--db"), QStringLiteral(":memory:")} +
                    arguments,
                &errors);
        QCOMPARE(code, 2);
        QVERIFY2(errors.contains(error.toUtf8()), errors.constData());
    }
};

QTEST_GUILESS_MAIN(TestDevServerDownloads)
#include "test_devserver_downloads.moc"
