// The demo's pictures as the program shows them: the sidebar and the tenant choice drawn
// from the local server's answers, with the real loader fetching avatars and logos from it.
// Screenshots go to <build>/test-artifacts/ for a look.
#include "artifacts.h"
#include "devserver_fixture.h"
#include "models/app_user.h"
#include "models/room.h"
#include "models/tenant.h"
#include "screens/tenant_select/tenant_tile.h"
#include "services/media/image_loader.h"
#include "shell/sidebar/sidebar_view.h"
#include "wait.h"
#include "widgets/tenant_logo.h"
#include "widgets/user_avatar.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

using namespace velmio;
using namespace velmio::test;

namespace {

// Takes the token by value, so each call's coroutine holds its own copy.
QCoro::Task<std::optional<QString>> stored(QString token) {
    co_return token;
}

// A missing "rooms" key gives an empty array and so an empty list.
QList<Room> roomsOf(const QJsonObject& answer) {
    QList<Room> rooms;
    for (const QJsonValue& room : answer.value(QStringLiteral("rooms")).toArray())
        rooms.append(Room::fromJson(room.toObject()));
    return rooms;
}

} // namespace

// Server, token, the /me answer and the loader are set up once in initTestCase and shared by both
// tests.
class TestPicturesInSidebar : public QObject {
    Q_OBJECT

    DevServerFixture server;
    QString token;
    QJsonObject me;
    std::unique_ptr<ImageLoader> loader;

private Q_SLOTS:
    // Sign-in has to come before the /me request, and the loader must be made shared before any
    // widget is built so that avatars and logos fetch through it. errorText is printed when start
    // or sign-in fails.
    void initTestCase() {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        token = server.signIn(QStringLiteral("alice@velmio.test"));
        QVERIFY2(!token.isEmpty(), qPrintable(server.errorText()));
        me = server.request("GET", QStringLiteral("/api/mobile/auth/me"), token).json();
        // A copy of the token is captured, so the lambda does not depend on the member.
        const QString bearer = token;
        loader =
            std::make_unique<ImageLoader>(server.baseUrl(), [bearer] { return stored(bearer); });
        ImageLoader::setShared(loader.get());
    }

    // The sidebar state is built from the server's real answers: the user and tenants from /me,
    // and rooms and DMs from the tenant's own endpoints.
    void sidebarShowsPicturesAndInitials() {
        SidebarState state;
        state.location = QStringLiteral("/rooms/1");
        state.user = AppUser::fromJson(me.value(QStringLiteral("user")).toObject());
        for (const QJsonValue& t : me.value(QStringLiteral("tenants")).toArray())
            state.tenants.append(Tenant::fromJson(t.toObject()));
        state.tenantCode = QStringLiteral("velmio");
        state.tenantDomainSuffix = QStringLiteral(".velmio.test");
        state.rooms = roomsOf(
            server.request("GET", QStringLiteral("/api/mobile/velmio/rooms"), token).json());
        state.dms =
            roomsOf(server.request("GET", QStringLiteral("/api/mobile/velmio/dm"), token).json());
        state.version = QStringLiteral("1.0.0+1");

        SidebarView view;
        view.resize(SidebarView::width, 760);
        view.setState(state);
        view.show();

        auto* logo = view.findChild<TenantLogo*>();
        QVERIFY(logo);
        const auto avatars = view.findChildren<UserAvatar*>();
        const auto withPicture = [&] {
            return std::count_if(avatars.begin(), avatars.end(),
                                 [](const UserAvatar* a) { return a->hasPicture(); });
        };
        // alice (user tile and self DM) and bob have pictures; carol and the group DM not.
        QVERIFY(waitUntil([&] { return logo->showsPicture() && withPicture() >= 3; }));
        // Strictly fewer than all avatars: at least one must still show initials.
        QVERIFY(withPicture() < avatars.size());
        // The screenshot goes to the artifacts folder for a visual check.
        view.grab().save(test::artifactPath(QStringLiteral("sidebar-pictures.png")));
    }

    // One tile per tenant from /me, stacked in a card. The first tile's logo must load, and the
    // last has none.
    void tenantChoiceShowsLogoAndBuildingMark() {
        QWidget card;
        auto* layout = new QVBoxLayout(&card);
        QList<TenantLogo*> logos;
        for (const QJsonValue& t : me.value(QStringLiteral("tenants")).toArray()) {
            auto* tile = new TenantTile(Tenant::fromJson(t.toObject()),
                                        QStringLiteral(".velmio.test"), &card);
            layout->addWidget(tile);
            logos.append(tile->findChild<TenantLogo*>());
        }
        card.resize(520, 160);
        card.show();
        QCOMPARE(logos.size(), 2);
        QVERIFY(waitUntil([&] { return logos.first()->showsPicture(); }));
        // This is checked only after the first logo has loaded through the same loader.
        QVERIFY(!logos.last()->showsPicture()); // hoshizora has no logo
        card.grab().save(test::artifactPath(QStringLiteral("tenant-choice-pictures.png")));
    }
};

QTEST_MAIN(TestPicturesInSidebar)
#include "test_pictures_in_sidebar.moc"
