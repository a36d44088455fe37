/*
 * Checks the dev server's store: room and message ids are not handed out again after the newest
 * row is deleted, and a database file written at schema version 3 is migrated up with its rows
 * kept, foreign keys on and message search still working. The helpers build records for tenant 1
 * and user 1, so each test inserts those rows first. writeVersion3 builds the old file over its
 * own raw connection and closes it before Database reopens the file and applies the later steps.
 */
#include "store/database.h"
#include "store/migrations.h"
#include "store/stores.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio::devserver;

namespace {

// Refers to tenant 1 and creator user 1, so those rows must exist before a room is created.
RoomRecord group(qint64 tenantId, const QString& name) {
    RoomRecord room;
    room.tenantId = tenantId;
    room.type = QStringLiteral("group");
    room.name = name;
    room.createdBy = 1;
    room.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
    return room;
}

MessageRecord message(qint64 roomId, const QString& body) {
    MessageRecord m;
    m.roomId = roomId;
    m.userId = 1;
    m.body = body;
    m.createdAt = m.updatedAt = QStringLiteral("2026-01-01T00:00:00Z");
    return m;
}

// A database as the server before never-reused ids left it: the steps up to 3, a tenant,
// a user and two rooms, the second with a member and a message.
void writeVersion3(const QString& path) {
    // A named connection so it can be removed once the block has closed the last QSqlDatabase
    // handle to it; Qt warns if the connection is removed while a handle is still alive.
    const QString name = QStringLiteral("old-server");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // QVERIFY here returns only from this helper, which is why the caller checks
        // QTest::currentTestFailed afterwards.
        QVERIFY(db.open());
        Sql sql(db);
        // Only steps 1 to 3 are run, and user_version is then set to 3, so opening the file
        // through Database applies every later step.
        for (const Migration& step : migrations()) {
            if (step.version <= 3)
                sql.statements(step.statements);
        }
        // Explicit ids: room 2 gets the member and the message, whose id is 1.
        sql.statements({
            QStringLiteral("PRAGMA user_version = 3"),
            QStringLiteral("INSERT INTO tenants (id, code, name, created_at) VALUES (1, 'acme',"
                           " 'Acme', 'x')"),
            QStringLiteral("INSERT INTO users (id, name, created_at) VALUES (1, 'Al', 'x')"),
            QStringLiteral("INSERT INTO rooms (id, tenant_id, type, name, created_at) VALUES"
                           " (1, 1, 'group', 'one', 'x'), (2, 1, 'group', 'two', 'x')"),
            QStringLiteral("INSERT INTO room_members (room_id, user_id, joined_at) VALUES"
                           " (2, 1, 'x')"),
            QStringLiteral("INSERT INTO messages (room_id, user_id, body, created_at,"
                           " updated_at) VALUES (2, 1, 'hello', 'x', 'x')"),
        });
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestDevserverStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Deleting the newest room must not hand its id to the next one.
    void roomIdsAreNeverReused() {
        Database database(QStringLiteral(":memory:"));
        Stores stores(database.sql());
        database.sql().statements(
            {QStringLiteral("INSERT INTO tenants (id, code, name, created_at) VALUES (1, 'acme',"
                            " 'Acme', 'x')"),
             QStringLiteral("INSERT INTO users (id, name, created_at) VALUES (1, 'Al', 'x')")});
        const qint64 first = stores.rooms.create(group(1, QStringLiteral("a")), {});
        const qint64 second = stores.rooms.create(group(1, QStringLiteral("b")), {});
        // The newest room is deleted; if the next id were the current maximum plus one, `third`
        // would equal `second`.
        stores.rooms.remove(second);
        const qint64 third = stores.rooms.create(group(1, QStringLiteral("c")), {});
        QVERIFY(second > first);
        QVERIFY(third > second);

        // Nor the newest message's id to the next message.
        const qint64 room = third;
        const qint64 kept = stores.messages.insert(message(room, QStringLiteral("kept")));
        const qint64 deleted = stores.messages.insert(message(room, QStringLiteral("deleted")));
        stores.messages.remove(deleted);
        const qint64 next = stores.messages.insert(message(room, QStringLiteral("next")));
        QVERIFY(deleted > kept);
        QVERIFY(next > deleted);
    }

    // An older database file is brought up to date with its rooms, their members and
    // messages kept, keys enforced again, and deleted newest ids not reused.
    void olderDatabaseKeepsItsRooms() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("old.sqlite"));
        writeVersion3(path);
        if (QTest::currentTestFailed())
            return;

        // Opening the file migrates it to the last version.
        Database database(path);
        Sql& sql = database.sql();
        Stores stores(sql);
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA user_version")).toInt(),
                 migrations().back().version);
        QCOMPARE(sql.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        QCOMPARE(stores.rooms.byId(2)->name, QStringLiteral("two"));
        QCOMPARE(stores.rooms.members(2).size(), qsizetype(1));
        QCOMPARE(stores.rooms.lastMessageId(2), qint64(1));
        // The rebuilt messages table kept its search index and triggers.
        QCOMPARE(stores.messages.search(1, 1, QStringLiteral("hello"), 10).size(), qsizetype(1));
        const qint64 added = stores.messages.insert(message(2, QStringLiteral("added")));
        QCOMPARE(stores.messages.search(1, 1, QStringLiteral("added"), 10).size(), qsizetype(1));
        stores.messages.remove(added);
        QVERIFY(stores.messages.search(1, 1, QStringLiteral("added"), 10).isEmpty());
        // After `added` is deleted, the next message gets added + 1, not the freed id.
        QCOMPARE(stores.messages.insert(message(2, QStringLiteral("again"))), added + 1);

        stores.rooms.remove(2); // cascades as before the rebuild
        QCOMPARE(sql.scalar(QStringLiteral("SELECT count(*) FROM room_members")).toInt(), 0);
        QCOMPARE(sql.scalar(QStringLiteral("SELECT count(*) FROM messages")).toInt(), 0);
        // After room 2 is removed only room 1 is left; reusing the maximum would give 2, so 3
        // proves ids stay unique.
        QCOMPARE(stores.rooms.create(group(1, QStringLiteral("three")), {}), qint64(3));
    }
};

QTEST_GUILESS_MAIN(TestDevserverStore)
#include "test_devserver_store.moc"
