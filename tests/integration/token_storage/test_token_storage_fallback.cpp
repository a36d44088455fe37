// The token store when no Secret Service exists: the one-way switch to the process-wide
// memory map.
#include "keyring_fixture.h"
#include "log_capture.h"
#include "services/auth/token_storage.h"
#include "wait.h"

#include <QTest>

#include <memory>

using namespace velmio;

namespace {

// Wraps a present value in single quotes and turns an absent one into "<nothing>", so an empty
// string and no value compare apart: QString() shows as "''", std::nullopt as "<nothing>".
QString shown(const std::optional<QString>& value) {
    return value ? QStringLiteral("'") + *value + QStringLiteral("'") : QStringLiteral("<nothing>");
}

const QString nothing = QStringLiteral("<nothing>");

// Every instance in this file uses this same applicationId, so all of them address the same token
// and tenant entries.
AppConfig testConfig() {
    AppConfig config;
    config.applicationId = QStringLiteral("test.velmio.fallback");
    return config;
}

// Empties the shared map through an instance that has already switched to memory.
void emptyMemoryMap() {
    // The read runs first so that, on a bus with no Secret Service, it fails and switches this
    // instance to memory before clear() runs.
    TokenStorage storage(testConfig());
    test::await(storage.readToken());
    test::await(storage.clear());
}

} // namespace

class TestTokenStorageFallback : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::KeyringFixture> m_bus;

private Q_SLOTS:
    void initTestCase() {
        // This bus has no Secret Service, so the first keyring call of each new instance fails and
        // takes the fallback path.
        m_bus = std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::EmptyBus);
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
    }

    void cleanupTestCase() { m_bus.reset(); }

    // Runs before every test: the memory map outlives each TokenStorage, so without this a value
    // written in one test would be read in the next.
    void init() { emptyMemoryMap(); }

    void failedReadSwitchesOnceAndForAll() {
        test::LogCapture log;
        TokenStorage storage(testConfig());
        QCOMPARE(shown(test::await(storage.readToken())), nothing);
        QVERIFY(storage.usesMemory());
        const QStringList failures = log.linesStartingWith(QStringLiteral("[TokenStorage]"));
        // Exactly one store line is expected for the read that failed and switched.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().startsWith(
                     QStringLiteral("[TokenStorage] Keychain read failed, fallback to memory: ")),
                 qPrintable(failures.first()));

        // Later operations go to memory only: a secure-store call would fail and log again.
        test::await(storage.writeToken(QStringLiteral("tok")));
        test::await(storage.writeTenant(QStringLiteral("acme")));
        QCOMPARE(shown(test::await(storage.readToken())), QStringLiteral("'tok'"));
        QCOMPARE(shown(test::await(storage.readTenant())), QStringLiteral("'acme'"));
        test::await(storage.clear());
        QCOMPARE(shown(test::await(storage.readToken())), nothing);
        QCOMPARE(shown(test::await(storage.readTenant())), nothing);
        // Still one line after two writes, two reads, a clear and two more reads, so none of them
        // went to the keyring.
        QCOMPARE(log.count(QStringLiteral("[TokenStorage]")), 1);
    }

    void failedWriteKeepsTheValueInTheSharedMap() {
        test::LogCapture log;
        TokenStorage writer(testConfig());
        test::await(writer.writeToken(QStringLiteral("abc")));
        QCOMPARE(
            log.count(QStringLiteral("[TokenStorage] Keychain write failed, fallback to memory: ")),
            1);
        QCOMPARE(shown(test::await(writer.readToken())), QStringLiteral("'abc'"));

        // A second instance starts in secure mode, fails its own way and sees the same map.
        TokenStorage reader(testConfig());
        // A new instance does not inherit the writer's switch: it starts in secure mode.
        QVERIFY(!reader.usesMemory());
        QCOMPARE(shown(test::await(reader.readToken())), QStringLiteral("'abc'"));
        // Only the reader's own failed read logs; the writer's earlier read, already in memory,
        // added no read line.
        QCOMPARE(log.count(QStringLiteral("[TokenStorage] Keychain read failed")), 1);
    }

    void failedClearEmptiesTheMap() {
        TokenStorage first(testConfig());
        // This write fails and puts "acme" in the map; it happens before the LogCapture exists, so
        // its line is not counted below.
        test::await(first.writeTenant(QStringLiteral("acme")));

        test::LogCapture log;
        TokenStorage second(testConfig());
        test::await(second.clear());
        QCOMPARE(
            log.count(QStringLiteral("[TokenStorage] Keychain clear failed, fallback to memory: ")),
            1);
        // The second instance's failed clear still emptied the shared map that the first instance
        // reads.
        QCOMPARE(shown(test::await(first.readTenant())), nothing);
    }

    void emptyStringIsKeptInMemory() {
        TokenStorage storage(testConfig());
        // Writing an empty QString also fails on the keyring, and memory keeps it as '' rather
        // than as nothing.
        test::await(storage.writeToken(QString()));
        QVERIFY(storage.usesMemory());
        QCOMPARE(shown(test::await(storage.readToken())), QStringLiteral("''"));
    }
};

QTEST_GUILESS_MAIN(TestTokenStorageFallback)
#include "test_token_storage_fallback.moc"
