// The updater end to end against a small local HTTP server, a stand-in host channel and the
// real installer script running as this user: size and signature checks stop before any
// script is written or run, a dismissed administrator prompt ends quietly, a failing copy
// reports the installer log's tail, a sandbox stops before downloading, and a good archive
// is swapped in and relaunched.
#include "channel/channel_messenger.h"
#include "channel/method_channel.h"
#include "scripted_http_server.h"
#include "services/platform/admin_installer_statement.h"
#include "services/update/linux_auto_updater.h"
#include "services/update/update_error.h"
#include "update_bundle_fixture.h"
#include "wait.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <openssl/evp.h>

#include <memory>

using namespace velmio;
using namespace std::chrono_literals;
using test::UpdateBundleFixture;

namespace {

// The same name is used by the MethodChannel in update() and by the host handler in answerHost(),
// so the updater's host calls reach that handler.
const QString channelName = QStringLiteral("app.velmio.desktop/updater");

// Makes a fresh Ed25519 key pair through OpenSSL when constructed, so m_key and m_otherKey are two
// distinct keys; if generation fails the key stays null.
class SigningKey {
public:
    SigningKey() {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        EVP_PKEY* key = nullptr;
        if (context && EVP_PKEY_keygen_init(context.get()) == 1)
            EVP_PKEY_keygen(context.get(), &key);
        m_key.reset(key);
    }

    // Returns the 32-byte raw Ed25519 public key in base64, the form options() passes as
    // publicKey.
    QString publicBase64() const {
        unsigned char raw[32];
        size_t length = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key.get(), raw, &length);
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<char*>(raw), int(length)).toBase64());
    }

    // Ed25519 signs the message in one pass, so no digest is given to EVP_DigestSignInit and
    // EVP_DigestSign writes the 64-byte signature directly.
    QByteArray sign(const QByteArray& data) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        &EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        size_t length = 64;
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()),
                       size_t(data.size()));
        return signature;
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key{nullptr, &EVP_PKEY_free};
};

// An unreadable or missing file reads as empty, so contains() checks on a log not yet written
// simply fail.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process id that is surely gone, so the relauncher does not wait for the test runner.
qint64 endedPid() {
    // Runs /bin/true to its end and uses its id, falling back to 999'999 when no positive id is
    // reported.
    QProcess done;
    done.start(QStringLiteral("/bin/true"));
    done.waitForFinished();
    return done.processId() > 0 ? done.processId() : 999'999;
}

} // namespace

class TestLinuxAutoUpdater : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::ScriptedHttpServer> m_server;
    std::unique_ptr<ChannelMessenger> m_messenger;
    SigningKey m_key;
    SigningKey m_otherKey;
    // Collects the "script" argument of every call the host handler receives; empty means the
    // updater never asked the host.
    QStringList m_hostScripts;
    // Counts calls to endProcess, which stands in for ending this process.
    int m_ends = 0;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString cache(const QString& name) const { return path(QStringLiteral("cache/") + name); }
    // The archive URL on the scripted server; the signature is the server's next queued response,
    // so the archive must be queued first.
    QUrl archiveUrl() const {
        return m_server->baseUrl().resolved(QUrl(QStringLiteral("/v/velmio-2.tar.gz")));
    }

    // writable=true makes the installed folder look writable, so the installer runs as this user;
    // false routes it through the host channel, as the tests that check m_hostScripts show.
    LinuxAutoUpdater::Options options(bool writable = true) {
        LinuxAutoUpdater::Options o;
        o.cacheDir = path(QStringLiteral("cache"));
        o.installedFolder = path(QStringLiteral("apps/velmio"));
        o.publicKey = m_key.publicBase64();
        o.pid = endedPid();
        o.isSandboxed = [] { return false; };
        o.writable = [writable](const QString&) { return writable; };
        // Counting instead of exiting keeps the test runner alive; endDelay 0 makes the count
        // happen without waiting.
        o.endProcess = [this] { ++m_ends; };
        o.endDelay = 0ms;
        return o;
    }

    // The archive and its signature, as the server will answer them.
    QByteArray serveArchive(const SigningKey& signer) {
        // Builds a 2.0.0+5 archive under "work", then queues its bytes and a signature of those
        // bytes by signer, in that order; returns empty if the archive cannot be made.
        const QString archive = path(QStringLiteral("served.tar.gz"));
        if (!UpdateBundleFixture::makeArchive(path(QStringLiteral("work")), archive,
                                              QStringLiteral("2.0.0+5")))
            return {};
        const QByteArray bytes = readAll(archive);
        m_server->enqueue({.body = bytes, .contentType = "application/gzip"});
        m_server->enqueue({.body = signer.sign(bytes), .contentType = "application/octet-stream"});
        return bytes;
    }

    // Runs the update; the error it ended with, or none when it ended the process.
    std::optional<UpdateError> update(const LinuxAutoUpdater::Options& o,
                                      UpdateCancelToken* cancel = nullptr,
                                      QList<double>* progress = nullptr) {
        // Used when the caller passes no token; the progress callback appends only when a list was
        // given.
        UpdateCancelToken own;
        const LinuxAutoUpdater updater(
            MethodChannel(channelName, m_messenger.get(), ChannelSide::Library), o);
        try {
            // Bounded at 30 s; a thrown UpdateError becomes the return value, and finishing
            // without one means the updater ended the process.
            test::await(updater.downloadAndInstall(cancel ? *cancel : own, archiveUrl(),
                                                   [progress](double f) {
                                                       if (progress)
                                                           progress->append(f);
                                                   }),
                        30s);
        } catch (const UpdateError& e) {
            return e;
        }
        return std::nullopt;
    }

    // Replaces the host handler: every call records its script argument and gets the same fixed
    // answer.
    void answerHost(const MethodResult& answer) {
        m_messenger->setHandler(
            ChannelSide::Host, channelName,
            [this, answer](const MethodCall& call, MethodReply reply) {
                m_hostScripts << call.arguments.toMap().value(QStringLiteral("script")).toString();
                reply(answer);
            });
    }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_server = std::make_unique<test::ScriptedHttpServer>();
        QVERIFY(m_server->listen());
        m_messenger = std::make_unique<ChannelMessenger>();
        m_hostScripts.clear();
        m_ends = 0;
        // A default error answer, so a call the test did not expect still gets a reply instead of
        // leaving the update waiting.
        answerHost(MethodResult::error(QStringLiteral("AS_ERROR_1"), QStringLiteral("unexpected")));
        QVERIFY(UpdateBundleFixture::makeInstalled(path(QStringLiteral("apps/velmio")),
                                                   QStringLiteral("1.0.0+1")));
    }

    void shortDownloadFailsBeforeAnyCheck() {
        // 500 bytes of '<' served as HTML: too small for an archive, so the size check rejects it
        // before a signature is requested.
        m_server->enqueue({.body = QByteArray(500, '<'), .contentType = "text/html"});
        const auto error = update(options());
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("DMG ダウンロード失敗 ( ファイルサイズ不足 )"));
        QCOMPARE(m_server->requests().size(), 1); // no signature fetched
        QVERIFY(!QFile::exists(cache(QStringLiteral("velmio-installer.sh"))));
    }

    // Rows: the archive signed by another key, the signature answered with 404, and a public key
    // that is not a valid key.
    void badSignatureRunsNothing_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("another key")
            << QByteArray("other")
            << QStringLiteral("DMG 署名検証失敗: the signature does not match");
        QTest::newRow("unsigned") << QByteArray("missing")
                                  << QStringLiteral("DMG 署名検証失敗: the signature download "
                                                    "failed (HTTP 404)");
        QTest::newRow("placeholder key") << QByteArray("placeholder")
                                         << QStringLiteral("DMG 署名検証失敗: the update public "
                                                           "key of this build is not valid");
    }

    void badSignatureRunsNothing() {
        QFETCH(QByteArray, kind);
        QFETCH(QString, text);
        // The installed folder is made to look unwritable, so any update that got past the checks
        // would reach the host and show in m_hostScripts.
        auto o = options(false);
        if (kind == "other") {
            serveArchive(m_otherKey);
        } else {
            serveArchive(m_key);
            if (kind == "missing") {
                // A new server replaces the first one, which loses its queued responses;
                // archiveUrl() reads m_server when update() runs, so the archive comes from here
                // and the signature gets a 404.
                m_server = std::make_unique<test::ScriptedHttpServer>();
                QVERIFY(m_server->listen());
                const QString archive = path(QStringLiteral("served.tar.gz"));
                m_server->enqueue({.body = readAll(archive), .contentType = "application/gzip"});
                m_server->enqueue(test::ScriptedResponse::text("not found", 404));
            } else {
                o.publicKey = QStringLiteral("replace-with-the-deployment-update-public-key");
            }
        }
        const auto error = update(o);
        QVERIFY(error);
        QCOMPARE(error->text(), text);
        QVERIFY(m_hostScripts.isEmpty());
        QVERIFY(!QFile::exists(cache(QStringLiteral("velmio-installer.sh"))));
        QCOMPARE(UpdateBundleFixture::versionOf(path(QStringLiteral("apps/velmio"))),
                 QStringLiteral("1.0.0+1"));
    }

    void dismissedAdministratorPromptEndsQuietly() {
        serveArchive(m_key);
        answerHost(
            MethodResult::error(QStringLiteral("AS_ERROR_-128"), QStringLiteral("User canceled.")));
        const auto error = update(options(false));
        QVERIFY(error);
        QCOMPARE(error->kind(), UpdateError::Kind::UserCancelled);
        QCOMPARE(error->text(), QStringLiteral("ユーザが キャンセルしました"));
        // The statement pins the script the updater wrote by its digest.
        const QString script = cache(QStringLiteral("velmio-installer.sh"));
        // The host got exactly one call, and its statement matches one built from the written
        // script's path and bytes, so that script must still be in the cache.
        QCOMPARE(m_hostScripts,
                 QStringList{AdminInstallerStatement::build(script, readAll(script))});
        QCOMPARE(m_ends, 0);
    }

    void hostInstallerFailureShowsTheLogTail() {
        serveArchive(m_key);
        QFile log(cache(QStringLiteral("velmio-installer.log")));
        QVERIFY(QDir().mkpath(path(QStringLiteral("cache"))));
        QVERIFY(log.open(QIODevice::WriteOnly));
        // Writes twelve lines to the installer log beforehand; the stub host runs nothing, so the
        // log stays as written.
        for (int i = 1; i <= 12; ++i)
            log.write("line " + QByteArray::number(i) + '\n');
        log.close();
        answerHost(MethodResult::error(QStringLiteral("AS_ERROR_3"),
                                       QStringLiteral("ERROR: new program does not run")));
        const auto error = update(options(false));
        QVERIFY(error);
        QStringList tail;
        for (int i = 3; i <= 12; ++i)
            tail << QStringLiteral("line %1").arg(i);
        QCOMPARE(error->text(), QStringLiteral("インストーラ失敗: ERROR: new program does not "
                                               "run\nログ末尾:\n") +
                                    tail.join(QLatin1Char('\n')));
    }

    void failedCopyAsUserShowsTheLogTail() {
        serveArchive(m_key);
        auto o = options(true);
        // A cp that exits 1 at once; the installer runs as this user, fails its copy and rolls
        // back, and the error carries the log's rollback line.
        o.tools.cp = path(QStringLiteral("broken-cp"));
        QVERIFY(UpdateBundleFixture::writeExecutable(o.tools.cp, "#!/bin/sh\nexit 1\n"));
        const auto error = update(o);
        QVERIFY(error);
        QVERIFY2(error->text().startsWith(
                     QStringLiteral("インストーラ失敗: ERROR: copy failed\nログ末尾:\n")),
                 qPrintable(error->text()));
        QVERIFY(error->text().contains(QStringLiteral("copy failed, rolling back")));
        QVERIFY(m_hostScripts.isEmpty());
        QCOMPARE(UpdateBundleFixture::versionOf(path(QStringLiteral("apps/velmio"))),
                 QStringLiteral("1.0.0+1"));
        QCOMPARE(m_ends, 0);
    }

    void sandboxStopsBeforeDownloading() {
        auto o = options();
        // In a sandbox the update stops before any request is sent.
        o.isSandboxed = [] { return true; };
        const auto error = update(o);
        QVERIFY(error);
        QCOMPARE(error->kind(), UpdateError::Kind::SandboxBlocked);
        QVERIFY(m_server->requests().isEmpty());
    }

    void cancelledDownloadStops() {
        // 100,000 bytes dripped every 5 ms keep the download going long enough to be cancelled 50
        // ms after the request arrives.
        m_server->enqueue({.body = QByteArray(100'000, 'x'),
                           .contentType = "application/gzip",
                           .dripInterval = 5ms});
        UpdateCancelToken cancel;
        QList<double> progress;
        // Cancelled as soon as the first bytes arrive.
        QObject::connect(m_server.get(), &test::ScriptedHttpServer::requestReceived, &cancel,
                         [&] { QTimer::singleShot(50, &cancel, &UpdateCancelToken::cancel); });
        const auto error = update(options(), &cancel, &progress);
        QVERIFY(error);
        QCOMPARE(error->kind(), UpdateError::Kind::DownloadCancelled);
        QVERIFY(!QFile::exists(cache(QStringLiteral("velmio-installer.sh"))));
    }

    void goodArchiveIsSwappedInAndRelaunched() {
        serveArchive(m_key);
        QList<double> progress;
        // A writable folder lets the installer run as this user; success ends with exactly one
        // endProcess call and a last progress of 1.0.
        const auto error = update(options(true), nullptr, &progress);
        QVERIFY2(!error, error ? qPrintable(error->text()) : "");
        QCOMPARE(m_ends, 1);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
        QCOMPARE(UpdateBundleFixture::versionOf(path(QStringLiteral("apps/velmio"))),
                 QStringLiteral("2.0.0+5"));
        QVERIFY(m_hostScripts.isEmpty());
        // The installer checked its own copy of the archive again.
        QVERIFY(readAll(cache(QStringLiteral("velmio-installer.log")))
                    .contains("] signature verified"));
        // The relauncher starts the new program once the old process is gone.
        QVERIFY(test::waitUntil(
            [&] {
                return readAll(cache(QStringLiteral("velmio-relaunch.log")))
                    .contains("Velmio 2.0.0+5");
            },
            10s));
        const QString relaunchLog =
            QString::fromUtf8(readAll(cache(QStringLiteral("velmio-relaunch.log"))));
        // The relauncher started the binary inside the swapped-in folder.
        QVERIFY(relaunchLog.contains(QStringLiteral("launching ") +
                                     path(QStringLiteral("apps/velmio/bin/velmio"))));
    }
};

QTEST_GUILESS_MAIN(TestLinuxAutoUpdater)
#include "test_linux_auto_updater.moc"
