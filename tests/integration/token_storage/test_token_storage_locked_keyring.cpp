// The token store against a real keyring that is locked, with an unlock prompt nobody
// answers: storing the session must end within the bound, in memory, and say why.
#include "keyring_fixture.h"
#include "log_capture.h"
#include "services/auth/token_storage.h"
#include "wait.h"

#include <QTest>

#include <memory>

using namespace velmio;
using namespace std::chrono_literals;

class TestTokenStorageLockedKeyring : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::KeyringFixture> m_keyring;

private Q_SLOTS:
    void initTestCase() {
        m_keyring =
            std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::LockedSecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
    }

    void cleanupTestCase() { m_keyring.reset(); }

    // Token and tenant written together, as a sign-in does: both wait on the same prompt,
    // both end in memory, and the switch is told once, without the secret.
    void writesToALockedKeyringEndInMemoryAfterTheBound() {
        test::LogCapture log;
        AppConfig config;
        config.applicationId = QStringLiteral("test.velmio.locked");
        TokenStorage storage(config);
        storage.setKeyringBound(1s);
        auto token = storage.writeToken(QStringLiteral("secret-token-1"));
        auto tenant = storage.writeTenant(QStringLiteral("acme"));
        test::await(std::move(token), 20s);
        test::await(std::move(tenant), 20s);

        QVERIFY(storage.usesMemory());
        QCOMPARE(test::await(storage.readToken()), std::optional(QStringLiteral("secret-token-1")));
        QCOMPARE(test::await(storage.readTenant()), std::optional(QStringLiteral("acme")));
        const QStringList lines = log.linesStartingWith(QStringLiteral("[TokenStorage]"));
        QCOMPARE(lines,
                 QStringList{QStringLiteral("[TokenStorage] Keychain write failed, fallback to "
                                            "memory: no answer from the keyring within 1 s "
                                            "(is it locked?)")});
        QVERIFY(!log.contains(QStringLiteral("secret-token-1")));
    }
};

QTEST_GUILESS_MAIN(TestTokenStorageLockedKeyring)
#include "test_token_storage_locked_keyring.moc"
