// The live-data service's rules on their own: which server events mean what, how reloads
// fold a burst into one, and when the badge takes a total.
#include "services/live/coalesced_run.h"
#include "services/live/live_event_kind.h"
#include "services/notifications/settled_badge.h"
#include "wait.h"

#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(velmio::LiveEventKind)

class TestLiveSyncRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classifiesBothNamingForms_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<LiveEventKind>("kind");
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<bool>("tenants");
        const auto row = [](const char* tag, const char* name, LiveEventKind kind, bool reloads,
                            bool tenants) {
            QTest::newRow(tag) << QString::fromUtf8(name) << kind << reloads << tenants;
        };
        using K = LiveEventKind;
        row("sent, brief", "message.sent", K::MessageSent, true, false);
        row("sent, class", "App\\Events\\Chat\\MessageSent", K::MessageSent, true, false);
        row("sent, prefixed", ".message.sent", K::MessageSent, true, false);
        row("updated, brief", "message.updated", K::MessageUpdated, false, false);
        row("updated, class", "App\\Events\\Chat\\MessageUpdated", K::MessageUpdated, false, false);
        row("deleted, brief", "message.deleted", K::MessageDeleted, true, false);
        row("deleted, class", "App\\Events\\Chat\\MessageDeleted", K::MessageDeleted, true, false);
        row("reaction, brief", "reaction.toggled", K::ReactionToggled, false, false);
        row("reaction, class", "App\\Events\\Chat\\ReactionToggled", K::ReactionToggled, false,
            false);
        row("pin, brief", "pin.toggled", K::PinToggled, false, false);
        row("pin, class", "App\\Events\\Chat\\PinToggled", K::PinToggled, false, false);
        row("unread, brief", "tenant.unread.changed", K::TenantUnreadChanged, true, true);
        row("unread, class", "App\\Events\\TenantUnreadChanged", K::TenantUnreadChanged, true,
            true);
        row("status on a room", "client-status", K::Other, false, false);
        row("only begins alike", "message.sent.later", K::Other, false, false);
        row("case differs", "Message.Sent", K::Other, false, false);
        row("empty", "", K::Other, false, false);
    }

    void classifiesBothNamingForms() {
        QFETCH(QString, name);
        QFETCH(LiveEventKind, kind);
        QFETCH(bool, reloads);
        QFETCH(bool, tenants);
        QCOMPARE(classifyLiveEvent(name), kind);
        QCOMPARE(reloadsLists(kind), reloads);
        QCOMPARE(refreshesTenants(kind), tenants);
    }

    // A burst while a reload runs costs exactly one more reload, after it.
    void aBurstFoldsIntoOneMoreRun() {
        int runs = 0;
        CoalescedRun reload([&runs] { ++runs; });
        reload.request();
        QCOMPARE(runs, 1);
        for (int i = 0; i < 20; ++i)
            reload.request();
        QCOMPARE(runs, 1);
        reload.finished();
        QCOMPARE(runs, 2);
        QVERIFY(reload.isRunning());
        reload.finished();
        QVERIFY(!reload.isRunning());
        reload.finished(); // a stray end changes nothing
        QCOMPARE(runs, 2);
        reload.request();
        QCOMPARE(runs, 3);
    }

    // A run that ends inside its own start (nothing to fetch) leaves no run behind.
    void aRunThatEndsAtOnce() {
        int runs = 0;
        CoalescedRun* self = nullptr;
        CoalescedRun reload([&] {
            ++runs;
            self->finished();
        });
        self = &reload;
        reload.request();
        reload.request();
        QCOMPARE(runs, 2);
        QVERIFY(!reload.isRunning());
    }

    // The sums on the way (tenants first, then one list, then the other) never reach the
    // badge; the settled total does, once, and a repeat of it is not sent again.
    void onlySettledTotalsReachTheBadge() {
        QList<int> sent;
        SettledBadge badge(20ms, [&sent](int count) { sent.append(count); });
        badge.offer(0, false); // the session is loading
        badge.offer(43, true); // tenants known, no tenant chosen yet
        badge.offer(12, false);
        badge.offer(34, false);
        badge.offer(43, true);
        QVERIFY(test::waitUntil([&] { return !sent.isEmpty(); }));
        QCOMPARE(sent, QList<int>{43});

        badge.offer(43, true); // a list reloaded to the same count
        badge.offer(44, true);
        QVERIFY(test::waitUntil([&] { return sent.size() == 2; }));
        badge.offer(44, true);
        QTest::qWait(60); // longer than the quiet time: nothing more may come
        QCOMPARE(sent, QList<int>({43, 44}));
        QCOMPARE(badge.lastSent(), std::optional<int>(44));
    }

    // The first settled total is sent even when it is 0, and the last offer decides: a
    // loading state after a settled one holds the badge back.
    void theFirstSettledTotalIsAlwaysSent() {
        QList<int> sent;
        SettledBadge badge(10ms, [&sent](int count) { sent.append(count); });
        badge.offer(5, true);
        badge.offer(7, false);
        QTest::qWait(40);
        QVERIFY(sent.isEmpty());
        badge.offer(0, true);
        QVERIFY(test::waitUntil([&] { return !sent.isEmpty(); }));
        QCOMPARE(sent, QList<int>{0});
    }
};

QTEST_GUILESS_MAIN(TestLiveSyncRules)
#include "test_live_sync_rules.moc"
