// The avatar's initial and presence-dot rules, drawn for real offscreen.
#include "widgets/user_avatar.h"

#include <QImage>
#include <QTest>

using namespace velmio;

class TestUserAvatar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initial_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // An empty name expects "?"; other rows expect the first character as it stands, so
        // "alice" keeps its lower case.
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("latin") << "alice"
                               << "a";
        QTest::newRow("japanese") << "山田"
                                  << "山";
        // The emoji is a surrogate pair, so the initial must hold both UTF-16 units, not half a
        // character.
        QTest::newRow("emoji outside the basic plane") << "😀 smile"
                                                       << "😀";
    }

    void initial() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(UserAvatar::initialFor(name, std::nullopt), expected);
        // A given emoji replaces the initial taken from the name in every row, the empty name
        // included.
        QCOMPARE(UserAvatar::initialFor(name, QStringLiteral("🤖")), QStringLiteral("🤖"));
    }

    void dotSizes_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("dot");
        QTest::addColumn<qreal>("ring");
        // Expected values: 32 gives 10.24, which is 0.32 × 32; 18 and 24 both expect 9 and 80
        // expects 14, the row names marking which are clamped.
        QTest::newRow("32") << 32 << 10.24 << 2.0;
        QTest::newRow("18 clamps up") << 18 << 9.0 << 1.5;
        QTest::newRow("24 thin ring") << 24 << 9.0 << 1.5;
        QTest::newRow("80 clamps down") << 80 << 14.0 << 2.0;
    }

    void dotSizes() {
        QFETCH(int, size);
        QFETCH(qreal, dot);
        QFETCH(qreal, ring);
        QCOMPARE(UserAvatar::dotDiameter(size), dot);
        QCOMPARE(UserAvatar::ringWidth(size), ring);
    }

    void awayWithoutOnlineStillDrawsAmberDot() {
        UserAvatar avatar({.name = QStringLiteral("bob"), .size = 32, .away = true});
        const QImage image = avatar.grab().toImage();
        // Centre of the dot: its box ends one pixel past the circle's edge.
        const qreal dot = UserAvatar::dotDiameter(32);
        // With a 32-pixel avatar and a 10.24 dot this is 33 − 5.12 = 27.88, truncated to 27, so
        // pixel (27, 27) is sampled.
        const QPoint centre(int(33 - dot / 2), int(33 - dot / 2));
        // The expected amber is 0xFBBF24; QColor::rgb() reports alpha as opaque on both sides, so
        // only the colour is compared.
        QCOMPARE(image.pixelColor(centre).rgb(), QColor(0xFFFBBF24).rgb());
    }
};

QTEST_MAIN(TestUserAvatar)
#include "test_user_avatar.moc"
