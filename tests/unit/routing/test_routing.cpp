// Route table, redirect rules and the router's resolution.
#include "routing/app_router.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmio;

// Registers SessionView so the redirect and error-screen tables can use it as a QTest data column.
Q_DECLARE_METATYPE(velmio::SessionView)

namespace {
// The five helpers are four-flag SessionViews that differ one flag at a time. loading sets only
// the first, noTenants only the second, unchosen adds the third and chosen adds the fourth.
// refreshFollowsSessionChanges clears that fourth flag by its name, tenantChosen.
SessionView loading() {
    return {true, false, false, false};
}
SessionView signedOut() {
    return {false, false, false, false};
}
SessionView noTenants() {
    return {false, true, false, false};
}
SessionView unchosen() {
    return {false, true, true, false};
}
SessionView chosen() {
    return {false, true, true, true};
}
} // namespace

class TestRouting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Signed out sends everything but "/login" to "/login", and no tenants sends login and tenants
    // to "/no-tenant". A signed-in user never stays on "/login". "/" goes to "/rooms" only once
    // the tenant is chosen, and to "/tenants" otherwise, even while loading. While loading, other
    // locations open as asked. "/search" needs a chosen tenant, and "/tenants" is always open.
    void routerResolvesRedirects_data() {
        QTest::addColumn<SessionView>("session");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root while loading") << loading() << "/"
                                            << "/tenants";
        QTest::newRow("root with the tenant known") << chosen() << "/"
                                                    << "/rooms";
        QTest::newRow("root with the tenant to choose") << unchosen() << "/"
                                                        << "/tenants";
        QTest::newRow("loading opens as asked") << loading() << "/search"
                                                << "/search";
        QTest::newRow("signed out") << signedOut() << "/rooms/3"
                                    << "/login";
        QTest::newRow("signed out on login") << signedOut() << "/login"
                                             << "/login";
        QTest::newRow("signed in leaves login") << chosen() << "/login"
                                                << "/tenants";
        QTest::newRow("login without tenants") << noTenants() << "/login"
                                               << "/no-tenant";
        QTest::newRow("tenants without tenants") << noTenants() << "/tenants"
                                                 << "/no-tenant";
        QTest::newRow("no-tenant stays") << noTenants() << "/no-tenant"
                                         << "/no-tenant";
        QTest::newRow("search unchosen") << unchosen() << "/search"
                                         << "/tenants";
        QTest::newRow("search chosen") << chosen() << "/search"
                                       << "/search";
        QTest::newRow("switch tenants any time") << chosen() << "/tenants"
                                                 << "/tenants";
    }

    void routerResolvesRedirects() {
        QFETCH(SessionView, session);
        QFETCH(QString, requested);
        QFETCH(QString, expected);
        // The router reads the session through this callback whenever it resolves; capturing by
        // value fixes the session for the row.
        AppRouter router([session] { return session; });
        router.go(requested);
        QCOMPARE(router.location(), expected);
        // Every redirect target must itself be a known route, so no row ends on the error screen.
        QVERIFY(router.match().has_value());
    }

    // A query value that is not a number still matches the chat route, just with no message id.
    // "/rooms/new" is the creation route rather than a room. A room segment that is not a number,
    // or an unknown child, fails the whole match.
    void chatRouteParameters_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<int>("route");
        QTest::addColumn<qint64>("roomId");
        QTest::addColumn<qint64>("messageId"); // -1: none
        QTest::newRow("room at message") << "/rooms/12?message_id=340" << true << int(RouteId::Chat)
                                         << qint64(12) << qint64(340);
        QTest::newRow("unreadable message id")
            << "/rooms/12?message_id=abc" << true << int(RouteId::Chat) << qint64(12) << qint64(-1);
        QTest::newRow("creation before room id")
            << "/rooms/new" << true << int(RouteId::RoomCreate) << qint64(-1) << qint64(-1);
        QTest::newRow("tasks") << "/rooms/15/tasks" << true << int(RouteId::Tasks) << qint64(15)
                               << qint64(-1);
        QTest::newRow("room id not a number")
            << "/rooms/abc" << false << 0 << qint64(-1) << qint64(-1);
        QTest::newRow("unknown child") << "/rooms/1/zzz" << false << 0 << qint64(-1) << qint64(-1);
        QTest::newRow("unknown path") << "/nowhere" << false << 0 << qint64(-1) << qint64(-1);
    }

    void chatRouteParameters() {
        QFETCH(QString, location);
        QFETCH(bool, matches);
        QFETCH(int, route);
        QFETCH(qint64, roomId);
        QFETCH(qint64, messageId);
        const auto match = matchRoute(Location::parse(location));
        QCOMPARE(match.has_value(), matches);
        // Route and ids are compared only for rows that match, so the route column of failing rows
        // is never read.
        if (!match)
            return;
        QCOMPARE(int(match->id), route);
        QCOMPARE(match->roomId.value_or(-1), roomId);
        QCOMPARE(match->messageId.value_or(-1), messageId);
    }

    // The error screen sits inside the shell only once a tenant is chosen. Its way home is then
    // "/rooms", and "/" while the session loads.
    void errorScreenKnowsItsShellAndWayHome_data() {
        QTest::addColumn<SessionView>("session");
        QTest::addColumn<bool>("inShell");
        QTest::addColumn<QString>("home");
        QTest::newRow("tenant chosen") << chosen() << true << "/rooms";
        QTest::newRow("session loading") << loading() << false << "/";
    }

    void errorScreenKnowsItsShellAndWayHome() {
        QFETCH(SessionView, session);
        QFETCH(bool, inShell);
        QFETCH(QString, home);
        AppRouter router([session] { return session; });
        router.go(QStringLiteral("/rooms/abc"));
        QVERIFY(!router.match().has_value());
        // The text ends with the requested path exactly as given.
        QCOMPARE(router.errorText(), QStringLiteral("ページが見つかりません: /rooms/abc"));
        QCOMPARE(router.errorInShell(), inShell);
        QCOMPARE(router.homeLocation(), home);
    }

    // The spy is attached after go, so that navigation is not counted. Two refreshes with the same
    // session emit no changed signal; only a session change, here signing out, makes refresh
    // navigate to "/login".
    void refreshOnTheErrorScreenRebuildsNothingUntilTheSessionChanges() {
        SessionView session = chosen();
        AppRouter router([&session] { return session; });
        router.go(QStringLiteral("/nowhere"));
        QSignalSpy changed(&router, &AppRouter::changed);
        router.refresh();
        router.refresh();
        QCOMPARE(changed.size(), 0);
        session = signedOut();
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QVERIFY(router.match().has_value());
    }

    // goIfRoutable returns failure text for a place with no route and leaves the location, the
    // match and the changed signal untouched. For a routable place it returns nullopt and
    // navigates like go.
    void tapsToUnknownPlacesLeaveTheScreen() {
        AppRouter router([] { return chosen(); });
        router.go(QStringLiteral("/rooms/3"));
        QSignalSpy changed(&router, &AppRouter::changed);
        for (const char* place : {"/rooms/abc", "/rooms/3/zzz", "/nowhere"}) {
            const auto failure = router.goIfRoutable(QString::fromLatin1(place));
            QVERIFY2(failure && !failure->isEmpty(), place);
        }
        QCOMPARE(changed.size(), 0);
        QCOMPARE(router.location(), QStringLiteral("/rooms/3"));
        QVERIFY(router.match().has_value());

        QCOMPARE(router.goIfRoutable(QStringLiteral("/rooms/4?message_id=9")), std::nullopt);
        QCOMPARE(router.location(), QStringLiteral("/rooms/4?message_id=9"));
        // The query's message id reaches the match after a successful goIfRoutable.
        QCOMPARE(router.match()->messageId, std::optional<qint64>(9));
    }

    // Spy trace: refresh to "/login" (1), refresh to "/tenants" because a signed-in user leaves
    // login (2), go to "/rooms/4" (3), and refresh back to "/tenants" once the tenant choice is
    // cleared (4). The go before the spy is not counted, and refreshCount reads 3 for the three
    // refresh calls.
    void refreshFollowsSessionChanges() {
        SessionView session = loading();
        AppRouter router([&session] { return session; });
        router.go(QStringLiteral("/"));
        QCOMPARE(router.location(), QStringLiteral("/tenants"));
        QSignalSpy changed(&router, &AppRouter::changed);
        session = signedOut();
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/login"));
        session = chosen();
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/tenants"));
        router.go(QStringLiteral("/rooms/4"));
        session.tenantChosen = false; // the tenant choice cleared inside the shell
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/tenants"));
        QCOMPARE(changed.size(), 4);
        QCOMPARE(router.refreshCount(), 3);
    }

    // A stored session's tenant may come while the session still loads: nothing opens until
    // its answer, which then opens the home shell.
    void theFirstScreenWaitsForTheSessionsAnswer() {
        SessionView session = loading();
        session.tenantChosen = true;
        AppRouter router([&session] { return session; });
        // A refresh before any go, while loading, leaves the location empty even with tenantChosen
        // already set. Unlike go("/"), it opens nothing until loading ends.
        router.refresh();
        QCOMPARE(router.location(), QString());
        session = chosen();
        router.refresh();
        // Once the session stops loading with a chosen tenant, the same refresh opens "/rooms".
        QCOMPARE(router.location(), QStringLiteral("/rooms"));
    }

    // Back leads to the screen the user came from: `visits` are gone to in order, then back
    // is pressed once per entry of `backs` with the rooms list as the way out.
    void backFollowsTheTrail_data() {
        QTest::addColumn<QStringList>("visits");
        QTest::addColumn<QStringList>("backs");
        QTest::newRow("creation from a room")
            << QStringList{"/rooms", "/rooms/3", "/rooms/new"} << QStringList{"/rooms/3"};
        QTest::newRow("creation from the search")
            << QStringList{"/search", "/rooms/new"} << QStringList{"/search", "/rooms"};
        QTest::newRow("creation opened first")
            << QStringList{"/rooms/new"} << QStringList{"/rooms"};
        QTest::newRow("the same place twice is one step")
            << QStringList{"/dm", "/rooms/3", "/rooms/3", "/rooms/new"}
            << QStringList{"/rooms/3", "/dm"};
        QTest::newRow("a message of the same room is a step")
            << QStringList{"/rooms/3", "/rooms/3?message_id=9", "/rooms/new"}
            << QStringList{"/rooms/3?message_id=9", "/rooms/3"};
        QTest::newRow("the tenant choice ends the trail")
            << QStringList{"/rooms/3", "/tenants", "/rooms/new"} << QStringList{"/rooms"};
        QTest::newRow("an error screen is not a step")
            << QStringList{"/rooms/3", "/nowhere", "/rooms/new"} << QStringList{"/rooms/3"};
    }
    // back takes the place to use when the trail is empty. In the rows, repeating a location adds
    // no step, while the same room with another query does. Visiting "/tenants" clears everything
    // before it, and an unroutable place is never recorded.
    void backFollowsTheTrail() {
        QFETCH(QStringList, visits);
        QFETCH(QStringList, backs);
        // The session is chosen for every row, so no redirect changes the visited locations.
        AppRouter router([] { return chosen(); });
        for (const QString& place : visits)
            router.go(place);
        for (const QString& expected : backs) {
            router.back(QStringLiteral("/rooms"));
            QCOMPARE(router.location(), expected);
        }
    }

    void historyIsShortAndEndsWithTheSession() {
        SessionView session = chosen();
        AppRouter router([&session] { return session; });
        // Fifteen visits overflow the bounded history: the oldest ones, "/rooms/1" to "/rooms/4",
        // are dropped and "/rooms/5" becomes the first entry.
        for (int room = 1; room <= 15; ++room)
            router.go(QStringLiteral("/rooms/%1").arg(room));
        QCOMPARE(router.history().size(), AppRouter::historyLength);
        QCOMPARE(router.history().first(), QStringLiteral("/rooms/5"));
        // Back walks the kept entries from "/rooms/14" down to "/rooms/5"; the next back finds
        // none and uses the fallback.
        for (int room = 14; room >= 5; --room) {
            router.back(QStringLiteral("/rooms"));
            QCOMPARE(router.location(), QStringLiteral("/rooms/%1").arg(room));
        }
        router.back(QStringLiteral("/rooms"));
        QCOMPARE(router.location(), QStringLiteral("/rooms"));

        // Signed out and in again, nothing of the former session is left to go back to.
        router.go(QStringLiteral("/rooms/7"));
        router.go(QStringLiteral("/search"));
        // Signing out and refreshing empties the history. After signing in again, back from
        // "/rooms/new" reaches the fallback rather than "/search" or "/rooms/7".
        session = signedOut();
        router.refresh();
        QVERIFY(router.history().isEmpty());
        session = chosen();
        router.go(QStringLiteral("/rooms/new"));
        router.back(QStringLiteral("/rooms"));
        QCOMPARE(router.location(), QStringLiteral("/rooms"));
    }

    // extractRoomId reads the numeric segment after "/rooms/", ignoring children and query;
    // "/rooms/new" and places outside rooms give no id.
    void extractRoomIdFromLocations_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<qint64>("roomId");
        QTest::newRow("room") << "/rooms/15" << qint64(15);
        QTest::newRow("child") << "/rooms/15/tasks" << qint64(15);
        QTest::newRow("query") << "/rooms/7?message_id=3" << qint64(7);
        QTest::newRow("creation") << "/rooms/new" << qint64(-1);
        QTest::newRow("elsewhere") << "/search" << qint64(-1);
    }

    void extractRoomIdFromLocations() {
        QFETCH(QString, location);
        QFETCH(qint64, roomId);
        QCOMPARE(extractRoomId(location).value_or(-1), roomId);
    }
};

// QTEST_GUILESS_MAIN runs on a QCoreApplication; the router and its signal need no widgets.
QTEST_GUILESS_MAIN(TestRouting)
#include "test_routing.moc"
