// The draft store against a real preferences file: one debounced write per pause, an
// empty text removing the entry, the single pending write that a later room or a clear
// replaces, flush, texts kept byte for byte, and drafts surviving a new instance.
#include "services/drafts/draft_storage.h"
#include "wait.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

class TestDraftStorage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;

    QString stored(qint64 room) const {
        return QSettings(m_file, QSettings::IniFormat).value(DraftStorage::keyFor(room)).toString();
    }
    bool has(qint64 room) const {
        return QSettings(m_file, QSettings::IniFormat).contains(DraftStorage::keyFor(room));
    }

private Q_SLOTS:
    void init() {
        QFile::remove(m_dir.filePath(QStringLiteral("drafts.ini")));
        m_file = m_dir.filePath(QStringLiteral("drafts.ini"));
    }

    void keyOfARoom() {
        QCOMPARE(DraftStorage::keyFor(42), QStringLiteral("velmio-draft-room-42"));
    }

    // Three quick keystrokes make one write, holding all three, after the pause.
    void typingWritesOnceAfterThePause() {
        DraftStorage drafts(m_file);
        QSignalSpy writes(&drafts, &DraftStorage::written);
        drafts.save(7, QStringLiteral("a"));
        drafts.save(7, QStringLiteral("ab"));
        drafts.save(7, QStringLiteral("abc"));
        QCOMPARE(writes.size(), 0);
        QVERIFY(writes.wait(2000));
        QCOMPARE(writes.size(), 1);
        QCOMPARE(stored(7), QStringLiteral("abc"));
        QTest::qWait(int(DraftStorage::debounce.count()) * 2); // no late second write
        QCOMPARE(writes.size(), 1);
    }

    void emptyTextRemovesTheEntry() {
        DraftStorage drafts(m_file);
        drafts.save(3, QStringLiteral("x"));
        test::await(drafts.flush());
        QVERIFY(has(3));
        QSignalSpy writes(&drafts, &DraftStorage::written);
        drafts.save(3, QString());
        QVERIFY(writes.wait(2000));
        QVERIFY(!has(3));
        QCOMPARE(test::await(drafts.load(3)), QString());
    }

    // A clear of another room drops the pending write of room 1, whose stored text stays.
    void clearDropsThePendingWriteOfAnyRoom() {
        DraftStorage drafts(m_file);
        drafts.save(1, QStringLiteral("earlier"));
        test::await(drafts.flush());
        drafts.save(2, QStringLiteral("two"));
        test::await(drafts.flush());
        drafts.save(1, QStringLiteral("x"));
        test::await(drafts.clear(2));
        QVERIFY(!drafts.hasPendingWrite());
        QTest::qWait(int(DraftStorage::debounce.count()) * 2);
        QCOMPARE(stored(1), QStringLiteral("earlier"));
        QVERIFY(!has(2));
    }

    void flushWritesAtOnceAndOnlyOnce() {
        DraftStorage drafts(m_file);
        QSignalSpy writes(&drafts, &DraftStorage::written);
        drafts.save(5, QStringLiteral("x"));
        test::await(drafts.flush());
        QCOMPARE(writes.size(), 1);
        QCOMPARE(stored(5), QStringLiteral("x"));
        QTest::qWait(int(DraftStorage::debounce.count()) * 2);
        QCOMPARE(writes.size(), 1);
    }

    // A later room's save replaces the pending write: the first text is never written.
    void onlyTheLatestPendingWriteCounts() {
        DraftStorage drafts(m_file);
        drafts.save(1, QStringLiteral("one"));
        drafts.save(2, QStringLiteral("two"));
        test::await(drafts.flush());
        QVERIFY(!has(1));
        QCOMPARE(stored(2), QStringLiteral("two"));
    }

    void textsAreKeptUnchangedAcrossInstances() {
        const QString text = QStringLiteral("  前後の空白\n\t改行 も  \n");
        {
            DraftStorage drafts(m_file);
            drafts.save(9, text);
            test::await(drafts.flush());
        }
        DraftStorage again(m_file);
        QCOMPARE(test::await(again.load(9)), text);
        QCOMPARE(test::await(again.load(10)), QString());
    }
};

QTEST_GUILESS_MAIN(TestDraftStorage)
#include "test_draft_storage.moc"
