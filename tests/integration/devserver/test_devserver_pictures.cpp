// Avatars and tenant logos of the demo data: who has which picture, what the lists say,
// and what the public picture routes serve and refuse.
#include "devserver_fixture.h"

#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QTest>

using velmio::test::DevServerFixture;

// Signs in once as alice and keeps her /auth/me answer in me, so every test reads users and
// tenants from the same snapshot that initTestCase filled.
class TestDevServerPictures : public QObject {
    Q_OBJECT

    DevServerFixture server;
    QString alice;
    QJsonObject me;

    // The path part of an address the server gave out ("http://127.0.0.1:N/avatars/1.png").
    QString pathOf(const QJsonValue& url) { return QUrl(url.toString()).path(); }

    // Looks a tenant up by its code in me's tenants array. An unknown code gives an empty object,
    // so pathOf yields an empty path and an endsWith check fails instead of crashing.
    QJsonObject tenant(const QString& code) {
        for (const QJsonValue& t : me.value(QStringLiteral("tenants")).toArray()) {
            if (t.toObject().value(QStringLiteral("code")).toString() == code)
                return t.toObject();
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        alice = server.signIn(QStringLiteral("alice@velmio.test"));
        QVERIFY2(!alice.isEmpty(), qPrintable(server.errorText()));
        me = server.request("GET", QStringLiteral("/api/mobile/auth/me"), alice).json();
    }

    // alice's avatar is a PNG, the velmio logo is an SVG and hoshizora has no logo, so this covers
    // both formats and the case with no picture at all.
    void someHavePicturesOthersNone() {
        const QJsonObject user = me.value(QStringLiteral("user")).toObject();
        QVERIFY(pathOf(user.value(QStringLiteral("avatar_url"))).endsWith(QLatin1String(".png")));
        QVERIFY(pathOf(tenant(QStringLiteral("velmio")).value(QStringLiteral("logo_url")))
                    .endsWith(QLatin1String(".svg")));
        // No picture: the key is left out, not an empty or dead address.
        QVERIFY(!tenant(QStringLiteral("hoshizora")).contains(QStringLiteral("logo_url")));

        QHash<QString, QString> partners; // name → avatar path ("" for none)
        const QJsonArray dms = server.request("GET", QStringLiteral("/api/mobile/velmio/dm"), alice)
                                   .json()
                                   .value(QStringLiteral("rooms"))
                                   .toArray();
        for (const QJsonValue& room : dms) {
            const QJsonObject partner = room[QStringLiteral("partner")].toObject();
            // Rooms without a partner object are skipped, so only direct conversations with a
            // person fill the map.
            if (!partner.isEmpty())
                partners.insert(partner[QStringLiteral("name")].toString(),
                                pathOf(partner[QStringLiteral("avatar_url")]));
        }
        QVERIFY(partners.value(QStringLiteral("佐藤 ボブ")).endsWith(QLatin1String(".svg")));
        // value() gives an empty string for a missing name too, so this contains check is what
        // separates "carol has no picture" from "carol is not listed".
        QVERIFY(partners.contains(QStringLiteral("鈴木 キャロル")));
        // carol's partner object has no avatar_url, which pathOf turns into an empty path.
        QCOMPARE(partners.value(QStringLiteral("鈴木 キャロル")), QString());
    }

    void advertisedPicturesAreServedWithoutToken() {
        const QString avatar =
            pathOf(me.value(QStringLiteral("user")).toObject().value(QStringLiteral("avatar_url")));
        // No token is passed: every address the server hands out must open without authentication.
        const auto png = server.request("GET", avatar);
        QCOMPARE(png.status, 200);
        QCOMPARE(png.header("Content-Type"), QByteArray("image/png"));
        QCOMPARE(png.header("X-Content-Type-Options"), QByteArray("nosniff"));
        const QImage decoded = QImage::fromData(png.body, "PNG");
        // The PNG is decoded, not just sniffed. It must be 128 × 128, with (0,0) in a corner and
        // (64,64) at the centre.
        QCOMPARE(decoded.size(), QSize(128, 128));
        // Round: the corners are transparent, the middle is not.
        QCOMPARE(decoded.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(decoded.pixelColor(64, 64).alpha(), 255);

        const QString logo =
            pathOf(tenant(QStringLiteral("velmio")).value(QStringLiteral("logo_url")));
        const auto svg = server.request("GET", logo);
        QCOMPARE(svg.status, 200);
        QCOMPARE(svg.header("Content-Type"), QByteArray("image/svg+xml"));
        // The body must begin with the root element itself, so an XML declaration in front of it
        // would fail this check.
        QVERIFY(svg.body.startsWith("<svg"));
    }

    // Each row names a path that must get 404. The extension has to match the kind the owner has.
    // The id must be plain decimal with no sign and no leading zero, and anything after the
    // extension breaks the match.
    void picturesNobodyHasAreNotFound_data() {
        QTest::addColumn<QString>("path");
        // alice (1) has a PNG, bob (2) an SVG, carol (3) none; tenant 2 has no logo.
        QTest::newRow("other kind than the user's") << "/avatars/1.svg";
        QTest::newRow("user without picture") << "/avatars/3.png";
        QTest::newRow("unknown user") << "/avatars/999.png";
        QTest::newRow("tenant without logo") << "/logos/2.svg";
        QTest::newRow("other format") << "/avatars/2.gif";
        QTest::newRow("no extension") << "/avatars/2";
        QTest::newRow("leading zero") << "/avatars/02.svg";
        QTest::newRow("negative id") << "/avatars/-2.svg";
        QTest::newRow("not a number") << "/logos/abc.svg";
        QTest::newRow("double extension") << "/avatars/2.png.svg";
    }

    // Like the served pictures, these go out without a token, so the 404 reflects the picture and
    // not a missing sign-in.
    void picturesNobodyHasAreNotFound() {
        QFETCH(QString, path);
        QCOMPARE(server.request("GET", path).status, 404);
    }
};

QTEST_GUILESS_MAIN(TestDevServerPictures)
#include "test_devserver_pictures.moc"
