// The local store on real SQLite files in a temporary folder: pages and lists read back as
// saved (the newest 200 messages), the files private to the user, the least recently opened
// rooms evicted past the bound, a file that cannot be read moved aside and started anew with
// one log line, a tenant code that cannot escape the folder, signing out removing only
// that account's files, and the account record (found without knowing who signed in).
#include "log_capture.h"
#include "models/message_page.h"
#include "services/store/local_store.h"
#include "services/store/outbox.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace velmio;

namespace {

// Account 7 with tenant code "velmio". The log line and the sign-out test show that such a key's
// file is named "7-velmio.sqlite".
const StoreKey alice{7, QStringLiteral("velmio")};

// Builds messages with ids first..first+count-1, all in room 1 by user 2. Bodies carry the id and
// creation times are one second apart, so the saved order and the kept window can be checked by id
// and body.
QList<ChatMessage> messages(qint64 first, int count) {
    QList<ChatMessage> list;
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        message.id = first + i;
        message.chatRoomId = 1;
        message.userId = 2;
        message.body = QStringLiteral("本文 %1").arg(first + i);
        message.createdAt = QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC);
        list << message;
    }
    return list;
}

// Takes the name from the caller; the DM case clears it again.
Room room(qint64 id, const QString& name) {
    Room room;
    room.id = id;
    room.type = QStringLiteral("group");
    room.name = name;
    return room;
}

} // namespace

class TestLocalStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Stores live in a "stores" subfolder of the temporary dir. It is not created here, and
    // cleanup removes it after each test, so every test starts without files.
    QString folder() const { return m_dir.filePath(QStringLiteral("stores")); }

private Q_SLOTS:
    void cleanup() { QDir(folder()).removeRecursively(); }

    void pagesAndListsReadBackAsSaved() {
        LocalStore store(folder());
        // A key with nothing saved reads as no page rather than an empty one.
        QVERIFY(!store.page(alice, 1));
        // Worked example: 250 messages with ids 1..250 are saved. Only the newest pageSize (200)
        // are kept, ids 51..250 oldest first. hasMore becomes true although false was passed,
        // because 50 older ones were dropped.
        store.savePage(alice, 1, {messages(1, 250), false});
        const auto page = store.page(alice, 1);
        QVERIFY(page);
        QCOMPARE(page->messages.size(), LocalStore::pageSize);
        QCOMPARE(page->messages.first().id, 51); // the newest 200, oldest first
        QCOMPARE(page->messages.last().body, QStringLiteral("本文 250"));
        QVERIFY(page->hasMore); // older ones were left out
        // With 3 messages nothing is dropped, so the false passed in is kept.
        store.savePage(alice, 2, {messages(1000, 3), false});
        QVERIFY(!store.page(alice, 2)->hasMore);

        // The DM has no name of its own, so displayName falls back to the partner's name after the
        // round trip.
        Room dm = room(3, QString());
        dm.name.reset();
        dm.type = QStringLiteral("direct");
        dm.unreadCount = 4;
        dm.partner = RoomUser{9, QStringLiteral("ボブ"), QStringLiteral("https://x.test/9.png")};
        dm.notifyLevel = QStringLiteral("none");
        dm.favoritedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        dm.lastMessageExcerpt = QStringLiteral("またね");
        store.saveList(alice, LocalStore::List::Rooms,
                       {room(1, QStringLiteral("全体")), room(2, QStringLiteral("開発")), dm});
        const auto rooms = store.list(alice, LocalStore::List::Rooms);
        QVERIFY(rooms);
        QCOMPARE(rooms->size(), 3);
        QCOMPARE(rooms->at(1).name, std::optional<QString>(QStringLiteral("開発")));
        // Every field the sidebar shows comes back, the unread pill and the partner's name too.
        const Room& kept = rooms->at(2);
        QCOMPARE(kept.unreadCount, 4);
        QCOMPARE(kept.displayName(), QStringLiteral("ボブ"));
        QCOMPARE(kept.partner->avatarUrl, dm.partner->avatarUrl);
        QVERIFY(kept.isMuted());
        QCOMPARE(kept.favoritedAt, dm.favoritedAt);
        QCOMPARE(kept.lastMessageExcerpt, dm.lastMessageExcerpt);
        // Lists are stored per kind, so saving Rooms leaves Dms unset.
        QVERIFY(!store.list(alice, LocalStore::List::Dms));

        // Another tenant of the same account is another file; a new store reads the same file.
        QVERIFY(!store.page({7, QStringLiteral("other")}, 1));
        LocalStore again(folder());
        QCOMPARE(again.page(alice, 1)->messages.size(), LocalStore::pageSize);

        // Only the user may read it.
        QCOMPARE(QFile::permissions(store.pathFor(alice)) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(folder()) & 0x0077, QFileDevice::Permissions());
    }

    // A file of the first schema is migrated with what it holds; the outbox then keeps its
    // messages in writing order, with their state, for the next run. Without a store it keeps
    // them for this run.
    // Every field of a message comes back: author, times, reactions, quote, poll, files and
    // link cards (a stored room is shown from these before the server answers).
    void storedMessagesKeepEveryField() {
        // VELMIO_SOURCE_DIR must point at the source tree holding the fixture.
        QFile fixture(qEnvironmentVariable("VELMIO_SOURCE_DIR") +
                      QStringLiteral("/tests/fixtures/models/message_page.json"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const MessagePage page =
            MessagePage::fromJson(QJsonDocument::fromJson(fixture.readAll()).object());
        QVERIFY(!page.messages.isEmpty());
        LocalStore store(folder());
        // Because the stored count is compared with the fixture's, the fixture page must hold no
        // more than pageSize messages.
        store.savePage(alice, 1, {page.messages, true});
        const auto stored = store.page(alice, 1);
        QVERIFY(stored);
        QCOMPARE(stored->messages.size(), page.messages.size());
        for (qsizetype i = 0; i < page.messages.size(); ++i)
            QCOMPARE(stored->messages.at(i).toJson(), page.messages.at(i).toJson());
    }

    // Builds a first-schema file by hand. A store writes a rooms list, then a raw SQLite
    // connection drops the outbox table and sets user_version to 1. The next store must migrate
    // the file and keep the list.
    void theOutboxOutlivesTheRunAndOlderFilesMigrate() {
        {
            LocalStore first(folder());
            first.saveList(alice, LocalStore::List::Rooms, {room(1, QStringLiteral("全体"))});
        }
        {
            // A named connection "v1" keeps this raw handle apart from the store's own. The scope
            // ends before removeDatabase, so no handle to it is still alive.
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
            db.setDatabaseName(LocalStore(folder()).pathFor(alice));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE outbox")));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=1")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("v1"));
        {
            LocalStore store(folder());
            QCOMPARE(store.list(alice, LocalStore::List::Rooms)->size(), 1);
            Outbox outbox(&store);
            outbox.add(alice, 1, QStringLiteral("一"), std::nullopt);
            const OutboxEntry second = outbox.add(alice, 2, QStringLiteral("二"), 5);
            // The trailing true is what reads back as attempted on the third entry.
            outbox.add(alice, 1, QStringLiteral("三"), std::nullopt, true);
            // Entries are addressed by the localId that add returns; markRefused stores the error
            // text on that entry only.
            outbox.markRefused(alice, second.localId, QStringLiteral("HTTP 422"));
        }
        LocalStore store(folder());
        Outbox outbox(&store);
        const QList<OutboxEntry> kept = outbox.entries(alice);
        // After reopening, entries come back in writing order with their quote, error and
        // attempted state. entriesOf filters by room, giving two in room 1, and another tenant of
        // the same account sees none.
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept.at(0).body, QStringLiteral("一"));
        QCOMPARE(kept.at(1).quotedId, std::optional<qint64>(5));
        QCOMPARE(kept.at(1).error, std::optional<QString>(QStringLiteral("HTTP 422")));
        QVERIFY(kept.at(2).attempted && !kept.at(2).isFailed());
        QCOMPARE(outbox.entriesOf(alice, 1).size(), 2);
        QVERIFY(outbox.hasWaiting(alice));
        QVERIFY(outbox.entries({7, QStringLiteral("other")}).isEmpty());

        // A store with an empty folder path writes no files. Its outbox still keeps entries in
        // memory for this run and removes them by localId.
        LocalStore none{QString()};
        Outbox memory(&none);
        memory.add(alice, 1, QStringLiteral("この実行だけ"), std::nullopt);
        QCOMPARE(memory.entries(alice).size(), 1);
        memory.remove(alice, memory.entries(alice).first().localId);
        QVERIFY(memory.entries(alice).isEmpty());
    }

    void theLeastRecentlyOpenedRoomsGoFirst() {
        LocalStore store(folder());
        // One room more than maxRooms is saved, each with one message, 1 ms apart so their open
        // times differ; room 1, the least recently opened, is the one evicted.
        for (int id = 1; id <= LocalStore::maxRooms + 1; ++id) {
            store.savePage(alice, id, {messages(id * 10, 1), false});
            QTest::qWait(1); // each opened at its own moment
        }
        QVERIFY(!store.page(alice, 1));
        // Room 2 is still there, so only the single overflowing room was dropped.
        QVERIFY(store.page(alice, 2));
        QVERIFY(store.page(alice, LocalStore::maxRooms + 1));
    }

    // A store that cannot be read starts anew, keeps working and says so once.
    void unreadableFilesAreMovedAside_data() {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<bool>("unreadable"); // else it reads as a new, empty store
        // Four damages to a saved file: 200 repeats of a plain sentence, the first third of the
        // real file, a user_version of 99, and an empty file. Only the empty file reads as a fresh
        // store, with no log line and no moved-aside copy.
        QTest::newRow("garbage") << QByteArray("this is not a database at all").repeated(200)
                                 << true;
        QTest::newRow("cut short") << QByteArray("cut") << true;
        QTest::newRow("newer version") << QByteArray("version") << true;
        QTest::newRow("empty file") << QByteArray() << false;
    }
    void unreadableFilesAreMovedAside() {
        QFETCH(QByteArray, damage);
        QFETCH(bool, unreadable);
        // The path comes from a throwaway store, so the damage can be written before the store
        // under test opens the file.
        const QString path = LocalStore(folder()).pathFor(alice);
        {
            LocalStore store(folder());
            store.savePage(alice, 1, {messages(1, 120), false});
        }
        if (damage == "version") {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=99")));
            db.close();
            // The handle is cleared before removeDatabase, so the "raw" connection is dropped with
            // no live reference to it.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QByteArray whole = file.readAll();
            // The file is emptied and rewritten in place; for the empty-file row an empty array is
            // written back, leaving it at zero bytes.
            QVERIFY(file.resize(0));
            file.write(damage == "cut" ? whole.left(whole.size() / 3) : damage);
        }
        test::LogCapture logs;
        LocalStore store(folder());
        QVERIFY(!store.page(alice, 1));
        // The log names the file by account and tenant, and exactly one line is expected per
        // unreadable file.
        QCOMPARE(logs.count(QStringLiteral("[Store] store 7-velmio.sqlite could not be read")),
                 unreadable ? 1 : 0);
        // The unreadable file is renamed aside with ".unreadable-" in its name rather than
        // deleted. The store then starts anew, and saving page 2 must still work.
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("*.unreadable-*")}).size(),
                 unreadable ? 1 : 0);
        store.savePage(alice, 2, {messages(500, 2), false});
        QCOMPARE(store.page(alice, 2)->messages.size(), 2);
    }

    void tenantCodesStayInsideTheFolder() {
        LocalStore store(folder());
        // The tenant code carries parent-directory steps, yet pathFor must resolve to a file
        // directly inside the folder. The store must also read back what it saved under that key.
        const StoreKey odd{7, QStringLiteral("../../evil/x")};
        QCOMPARE(QFileInfo(store.pathFor(odd)).absolutePath(), QDir(folder()).absolutePath());
        store.savePage(odd, 1, {messages(1, 1), false});
        QVERIFY(store.page(odd, 1));
    }

    void signingOutRemovesOnlyThatAccountsFiles() {
        LocalStore store(folder());
        store.savePage(alice, 1, {messages(1, 1), false});
        store.savePage({7, QStringLiteral("other")}, 1, {messages(1, 1), false});
        const StoreKey bob{70, QStringLiteral("velmio")};
        store.savePage(bob, 1, {messages(1, 1), false});
        // Both of account 7's files go, one per tenant. Account 70's file stays even though its
        // name also begins with the digit 7, so removal does not match the id as a bare prefix.
        store.removeAccount(7);
        const QStringList left = QDir(folder()).entryList(QDir::Files);
        QVERIFY(!left.isEmpty());
        for (const QString& name : left)
            QVERIFY2(name.startsWith(QStringLiteral("70-")), qPrintable(name));
        QVERIFY(store.page(bob, 1));
        QVERIFY(!store.page(alice, 1)); // a new, empty file
    }

    void theAccountIsFoundAtStartAndLeavesAtSignOut() {
        LocalStore store(folder());
        // The account record is one file for the whole folder, account.json, read without a
        // StoreKey; an empty folder has none.
        QVERIFY(!store.account());
        AppUser user;
        user.id = 7;
        user.name = QStringLiteral("アリス");
        user.avatarUrl = QStringLiteral("https://chat.example.com/avatars/7.png");
        // dndUntil carries a +9 h offset. QDateTime equality compares instants, so the check
        // proves the moment survives, not the offset.
        user.dndUntil = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone(9 * 3600));
        Tenant tenant;
        tenant.code = QStringLiteral("velmio");
        tenant.name = QStringLiteral("ヴェルミオ");
        tenant.unreadCount = 3;
        tenant.logoUrl = QStringLiteral("https://chat.example.com/logo.svg");
        store.saveAccount(user, {tenant});

        // A fresh LocalStore on the same folder reads the record, as the next start would.
        const auto kept = LocalStore(folder()).account(); // as the next start reads it
        QVERIFY(kept);
        QCOMPARE(kept->user.id, 7);
        QCOMPARE(kept->user.name, user.name);
        QCOMPARE(kept->user.avatarUrl, user.avatarUrl);
        QCOMPARE(kept->user.dndUntil, user.dndUntil);
        QCOMPARE(kept->tenants.size(), 1);
        QCOMPARE(kept->tenants.first().unreadCount, 3);
        QCOMPARE(kept->tenants.first().logoUrl, tenant.logoUrl);
        const QString path = folder() + QStringLiteral("/account.json");
        QCOMPARE(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());

        // removeAccount deletes account.json only for the saved user's id, here 7.
        store.removeAccount(70); // another account's sign-out leaves it
        QVERIFY(store.account());
        store.removeAccount(7);
        QVERIFY(!store.account());
        QVERIFY(!QFile::exists(path));
    }

    // Cut-short JSON, a top-level array, a missing tenants list and a missing user id each read as
    // no account.
    void aDamagedAccountRecordReadsAsNone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut short") << QByteArray("{\"user\":{\"id\":7,\"na");
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("no tenants") << QByteArray("{\"user\":{\"id\":7,\"name\":\"a\"}}");
        QTest::newRow("no user id") << QByteArray("{\"user\":{\"name\":\"a\"},\"tenants\":[]}");
    }
    void aDamagedAccountRecordReadsAsNone() {
        QFETCH(QByteArray, content);
        // The folder is created by hand, since cleanup removed it and the record is written before
        // any store exists.
        QVERIFY(QDir().mkpath(folder()));
        QFile file(folder() + QStringLiteral("/account.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        LocalStore store(folder());
        QVERIFY(!store.account());
        AppUser user;
        user.id = 8;
        // Saving a new account overwrites the damaged file; an empty tenant list is accepted.
        store.saveAccount(user, {}); // and a new one replaces it
        QCOMPARE(store.account()->user.id, 8);
    }
};

QTEST_MAIN(TestLocalStore)
#include "test_local_store.moc"
