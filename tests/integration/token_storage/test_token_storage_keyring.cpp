// The token store against a real Secret Service: gnome-keyring on a private session bus.
#include "keyring_fixture.h"
#include "log_capture.h"
#include "services/auth/token_storage.h"
#include "wait.h"

#include <QProcess>
#include <QTest>

#include <memory>

using namespace velmio;

namespace {

// Keeps "nothing" apart from the empty text in comparisons.
QString shown(const std::optional<QString>& value) {
    return value ? QStringLiteral("'") + *value + QStringLiteral("'") : QStringLiteral("<nothing>");
}

const QString nothing = QStringLiteral("<nothing>");

} // namespace

class TestTokenStorageKeyring : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::KeyringFixture> m_keyring;

    static AppConfig configFor(const QString& service) {
        AppConfig config;
        config.applicationId = QStringLiteral("test.velmio.") + service;
        return config;
    }

    // What an independent Secret Service client sees for one of our items.
    QString lookUp(const QString& service, const QString& key) {
        QProcess tool;
        tool.setProcessEnvironment(m_keyring->environment());
        tool.start(QStringLiteral("secret-tool"),
                   {QStringLiteral("lookup"), QStringLiteral("server"), service,
                    QStringLiteral("user"), key});
        if (!tool.waitForFinished(10000))
            return QStringLiteral("<secret-tool hung>");
        return tool.exitCode() == 0 ? QString::fromUtf8(tool.readAllStandardOutput())
                                    : QStringLiteral("<absent>");
    }

private Q_SLOTS:
    void initTestCase() {
        m_keyring =
            std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::SecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
    }

    void cleanupTestCase() { m_keyring.reset(); }

    void valuesSurviveANewInstanceAndLiveInTheKeyring() {
        test::LogCapture log;
        const AppConfig config = configFor(QStringLiteral("roundtrip"));
        {
            TokenStorage storage(config);
            test::await(storage.writeToken(QStringLiteral("token-ä-1")));
            test::await(storage.writeTenant(QStringLiteral("acme")));
        }
        TokenStorage restarted(config);
        QCOMPARE(shown(test::await(restarted.readToken())), QStringLiteral("'token-ä-1'"));
        QCOMPARE(shown(test::await(restarted.readTenant())), QStringLiteral("'acme'"));
        QVERIFY(!restarted.usesMemory());
        QCOMPARE(lookUp(restarted.serviceName(), TokenStorage::tokenKey),
                 QStringLiteral("token-ä-1"));
        QCOMPARE(log.count(QStringLiteral("[TokenStorage]")), 0);
    }

    void nothingStoredReadsAsNothingWithoutFallingBack() {
        TokenStorage storage(configFor(QStringLiteral("empty")));
        QCOMPARE(shown(test::await(storage.readToken())), nothing);
        QCOMPARE(shown(test::await(storage.readTenant())), nothing);
        test::await(storage.clear()); // deleting absent items is no failure either
        QVERIFY(!storage.usesMemory());
    }

    void clearRemovesBothItems() {
        TokenStorage storage(configFor(QStringLiteral("clear")));
        test::await(storage.writeToken(QStringLiteral("t")));
        test::await(storage.writeTenant(QStringLiteral("c")));
        test::await(storage.clear());
        QCOMPARE(shown(test::await(storage.readToken())), nothing);
        QCOMPARE(shown(test::await(storage.readTenant())), nothing);
        QCOMPARE(lookUp(storage.serviceName(), TokenStorage::tenantKey),
                 QStringLiteral("<absent>"));
        QVERIFY(!storage.usesMemory());
    }

    // A sign-out as the program ends: the storage goes while the first item is being deleted,
    // and the second is deleted all the same (the sanitizer build also sees that the deletion
    // no longer reads the storage it outlives).
    void clearOutlivesTheStorage() {
        auto storage = std::make_unique<TokenStorage>(configFor(QStringLiteral("clearlate")));
        test::await(storage->writeToken(QStringLiteral("t")));
        test::await(storage->writeTenant(QStringLiteral("c")));
        const QString service = storage->serviceName();
        QCoro::Task<> clearing = storage->clear();
        storage.reset();
        test::await(std::move(clearing));
        QCOMPARE(lookUp(service, TokenStorage::tokenKey), QStringLiteral("<absent>"));
        QCOMPARE(lookUp(service, TokenStorage::tenantKey), QStringLiteral("<absent>"));
    }

    void emptyStringIsKept() {
        TokenStorage storage(configFor(QStringLiteral("emptystring")));
        test::await(storage.writeToken(QString()));
        QCOMPARE(shown(test::await(storage.readToken())), QStringLiteral("''"));
        QVERIFY(!storage.usesMemory());
    }

    // Last: the keyring's bus goes away while the program runs (the desktop session ends; here
    // the test's private bus). The store falls back to memory with its line and the process
    // lives on: GLib's shared bus connection would otherwise end it as the bus closes.
    void busGoingAwayEndsTheKeyringNotTheProgram() {
        test::LogCapture log;
        TokenStorage storage(configFor(QStringLiteral("busgone")));
        test::await(storage.writeToken(QStringLiteral("t")));
        m_keyring.reset();
        QCOMPARE(shown(test::await(storage.readToken())), nothing);
        QVERIFY(storage.usesMemory());
        QCOMPARE(
            log.count(QStringLiteral("[TokenStorage] Keychain read failed, fallback to memory")),
            1);
        // A second round on the keyring thread, after it has seen the bus close.
        TokenStorage another(configFor(QStringLiteral("busgone")));
        QCOMPARE(shown(test::await(another.readToken())), nothing);
        QVERIFY(another.usesMemory());
    }
};

QTEST_GUILESS_MAIN(TestTokenStorageKeyring)
#include "test_token_storage_keyring.moc"
