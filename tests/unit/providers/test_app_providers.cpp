// The program's entries: unread totals, tenant data without a chosen tenant, families by
// room and task query, and the session's local operations.
#include "providers/auth_state_notifier.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "providers/unread_providers.h"
#include "wait.h"

#include <QCoroSignal>
#include <QTest>

#include <stdexcept>

using namespace velmio;

namespace {

// Only id, type and unread count are set; the other room fields keep their defaults.
Room room(qint64 id, const QString& type, qint64 unread) {
    Room r;
    r.id = id;
    r.type = type;
    r.unreadCount = unread;
    return r;
}

Tenant tenant(const QString& code, qint64 unread) {
    Tenant t;
    t.code = code;
    t.unreadCount = unread;
    return t;
}

AppUser user() {
    AppUser u;
    u.id = 1;
    u.name = QStringLiteral("青木 アリス");
    return u;
}

// Room lists the test hands out by hand; a pending list waits until released.
class Lists : public QObject {
    Q_OBJECT
public:
    // Suspends until release() emits, then throws or returns according to the fields that release
    // set just before emitting. Each call therefore answers with the latest released list.
    QCoro::Task<QList<Room>> next() {
        co_await qCoro(this, &Lists::released);
        if (failNext)
            throw std::runtime_error("offline");
        co_return rooms;
    }
    // The list and the flag are stored before the emit so that the resumed computation reads them.
    // The two processEvents calls run events queued by the resumption before release returns.
    void release(QList<Room> list, bool fail = false) {
        rooms = std::move(list);
        failNext = fail;
        Q_EMIT released();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QList<Room> rooms;
    bool failNext = false;

Q_SIGNALS:
    void released();
};

// A container whose session does not restore anything: the tests set it by hand.
std::unique_ptr<ProviderContainer> makeContainer() {
    auto container = std::make_unique<ProviderContainer>(AppConfig{});
    // The factory builds a plain AuthStateNotifier from the container.
    container->overrideWith(authStateProvider, [](ProviderContainer& c) {
        return std::make_unique<AuthStateNotifier>(c);
    });
    return container;
}

AsyncProvider<QList<Room>>::Compute fixed(QList<Room> rooms) {
    // The list is captured by copy and every computation returns it unchanged, ignoring the Ref.
    return [rooms](Ref) -> QCoro::Task<QList<Room>> { co_return rooms; };
}

} // namespace

class TestAppProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unreadTotalsFollowTheFormulas() {
        auto container = makeContainer();
        container->overrideWith(roomsProvider,
                                fixed({room(1, "group", 3), room(2, "group_dm", 5)}));
        container->overrideWith(dmListProvider, fixed({room(3, "direct", 2)}));
        container->read(authStateProvider)
            .setLoggedIn(user(), {tenant("velmio", 7), tenant("hoshizora", 4)});
        container->set(currentTenantCodeProvider, QStringLiteral("velmio"));

        auto total = container->watch(totalUnreadProvider);
        // Worked total: group 3 plus direct 2 plus the other tenant hoshizora 4 gives 9. The
        // group_dm room's 5 and the current tenant's own 7 are not added. The test waits because
        // the room lists are computed asynchronously.
        QVERIFY(test::waitUntil([&] { return total.value() == 9; }));
        QCOMPARE(container->watch(groupUnreadProvider).value(), 3);
        QCOMPARE(container->watch(dmUnreadProvider).value(), 2);
        QCOMPARE(container->watch(otherTenantsUnreadProvider).value(), 4);

        // A new snapshot of the session is followed at once.
        container->read(authStateProvider)
            .setLoggedIn(user(), {tenant("velmio", 7), tenant("hoshizora", 6)});
        // No wait is needed: hoshizora's 6 replaces its 4 at once, and the total becomes 3 + 2 + 6
        // = 11.
        QCOMPARE(total.value(), 11);
    }

    void withoutTenantRoomTotalsAreZeroAndEveryTenantIsOther() {
        auto container = makeContainer();
        container->read(authStateProvider)
            .setLoggedIn(user(), {tenant("velmio", 7), tenant("hoshizora", 4)});
        auto total = container->watch(totalUnreadProvider);
        QCOMPARE(container->watch(groupUnreadProvider).value(), 0);
        QCOMPARE(container->watch(dmUnreadProvider).value(), 0);
        // With no current tenant, both room totals are 0 and every tenant counts as other: 7 + 4 =
        // 11.
        QCOMPARE(total.value(), 11);
    }

    void totalsKeepTheirValuesWhileAListReloads() {
        auto container = makeContainer();
        Lists lists;
        // Each computation of the room list waits for the test's next release().
        container->overrideWith(roomsProvider, [&](Ref) { return lists.next(); });
        auto total = container->watch(totalUnreadProvider);
        lists.release({room(1, "group", 3)});
        QVERIFY(test::waitUntil([&] { return total.value() == 3; }));

        // While the list reloads, the total keeps using the last good answer, 3. It still does so
        // after the reload fails.
        container->invalidate(roomsProvider);
        QVERIFY(container->watch(roomsProvider).value().isLoading());
        QCOMPARE(total.value(), 3);
        lists.release({}, true);
        QVERIFY(container->watch(roomsProvider).value().hasError());
        QCOMPARE(total.value(), 3);
    }

    void tenantDataWithoutTenant() {
        auto container = makeContainer();
        auto rooms = container->watch(roomsProvider);
        auto settings = container->watch(notificationSettingsProvider);
        auto files = container->watch(roomFilesProvider(5));
        auto pins = container->watch(pinnedMessagesProvider(5));
        auto detail = container->watch(roomDetailProvider(5));
        // Only the detail entry is awaited before the other entries are checked.
        QVERIFY(test::waitUntil([&] { return !detail.value().isLoading(); }));
        // The fallback list holds one default room, so a size of 0 shows a real empty value rather
        // than the fallback.
        QCOMPARE(rooms.value().valueOr({{}}).size(), 0);
        QVERIFY(settings.value().hasValue() && settings.value().value()->isEmpty());
        QVERIFY(files.value().hasValue() && pins.value().hasValue());
        QVERIFY(detail.value().hasError());
        // Room detail fails with this text instead of resolving to an empty value like the other
        // entries.
        QCOMPARE(detail.value().errorText(), QStringLiteral("tenant not selected"));
    }

    void taskListsAreSharedPerQuery() {
        auto container = makeContainer();
        auto a = container->watch(taskListProvider({12, QStringLiteral("open")}));
        auto b = container->watch(taskListProvider({12, QStringLiteral("open")}));
        auto c = container->watch(taskListProvider({12, QStringLiteral("done")}));
        auto d = container->watch(roomDetailProvider(12));
        auto e = container->watch(roomDetailProvider(13));
        // Equal queries share one entry. A different status or a different room id gets its own
        // entry.
        QCOMPARE(&a.entry(), &b.entry());
        QVERIFY(&a.entry() != &c.entry());
        QVERIFY(&d.entry() != &e.entry());
    }

    void sessionKeepsVersionsUnlessGivenAndClearSignsOut() {
        auto container = makeContainer();
        auto& session = container->read(authStateProvider);
        AppVersions versions;
        versions.macos = AppVersionInfo{};
        // Passing versions here stores them. The next call omits them, and the stored versions
        // survive while the tenant list is replaced (its unread count becomes 1).
        session.setLoggedIn(user(), {tenant("velmio", 0)}, versions);
        session.setLoggedIn(user(), {tenant("velmio", 1)});
        QVERIFY(session.snapshot().appVersions.has_value());
        QCOMPARE(session.snapshot().tenants.first().unreadCount, 1);

        // The tenant is chosen before clear() so that its reset to nothing can be observed.
        container->set(currentTenantCodeProvider, QStringLiteral("velmio"));
        int changes = 0;
        auto watched = container->watch(authStateProvider);
        watched.onChange(this, [&] { ++changes; });
        session.clear();
        // clear() reports exactly one change while signing out, emptying the tenants and dropping
        // the chosen tenant.
        QCOMPARE(changes, 1);
        QVERIFY(!session.snapshot().isSignedIn());
        QVERIFY(session.snapshot().tenants.isEmpty());
        QCOMPARE(container->read(currentTenantCodeProvider), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAppProviders)
#include "test_app_providers.moc"
