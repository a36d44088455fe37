// The theme as it reaches real widgets offscreen: the text scale, the unread pills, the
// vector icons, and the dark sidebar's scroll bar and icon buttons.
#include "screens/tenant_select/tenant_tile.h"
#include "shell/sidebar/sidebar_room_row.h"
#include "shell/sidebar/sidebar_view.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/unread_badge.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace velmio;

namespace {

// Builds a group room with the given id, the name "room <id>", the given unread count and notify
// level "all"; the pill and focus tests give one to a SidebarRoomRow, and the scroll-bar test
// makes thirty of them.
Room group(qint64 id, qint64 unread = 0) {
    Room room;
    room.id = id;
    room.type = QStringLiteral("group");
    room.name = QStringLiteral("room %1").arg(id);
    room.unreadCount = unread;
    room.notifyLevel = QStringLiteral("all");
    return room;
}

// The share of the image's pixels that are nearly white.
double whiteShare(const QImage& image) {
    // Counts the pixels whose red, green and blue all exceed 235; a 10×20 grab with 50 such pixels
    // gives 50/200 = 0.25.
    qint64 white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 235 && c.green() > 235 && c.blue() > 235)
                ++white;
        }
    // The max with 1 keeps an empty grab from dividing by zero: a 0×0 image gives 0/1 = 0.
    return double(white) / std::max(1, image.width() * image.height());
}

// A pill passes when it is shown, exactly one font line tall, at least as wide as it is tall so a
// single digit is never a thin bar, and strictly wider than its text's advance.
void checkPill(const UnreadBadge* badge) {
    QVERIFY(badge);
    QVERIFY(badge->isVisible());
    QCOMPARE(badge->height(), badge->fontMetrics().height());
    QVERIFY(badge->width() >= badge->height());
    QVERIFY(badge->width() > badge->fontMetrics().horizontalAdvance(badge->text()));
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installs the built theme once, before any test; every later test reads the application font
    // and style this sets.
    void initTestCase() { applyAppTheme(*qApp, buildAppTheme()); }

    void everyTextFollowsTheScale() {
        const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const qreal body = QApplication::font().pointSizeF();
        // The body size is the system font scaled by 15/14: a 14 pt system font gives a 15 pt
        // body.
        QVERIFY(qFuzzyCompare(body, system.pointSizeF() * 15.0 / 14.0));
        applyAppTheme(*qApp, buildAppTheme()); // once more: the scale does not compound
        QVERIFY(qFuzzyCompare(QApplication::font().pointSizeF(), body));
        // A caption is 11/14 of the body: with a 15 pt body that is about 11.79 pt.
        QVERIFY(qFuzzyCompare(appTheme().font(TextRole::Caption).pointSizeF(), body * 11 / 14));

        // The sidebar's own style sheet leaves the role sizes alone.
        SidebarView view;
        view.show();
        // The view is shown and exposed so its style sheet has reached the labels before their
        // fonts are read.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto sizeOf = [&](const char* name) {
            // A missing object name makes findChild return null and crashes the test rather than
            // failing it, so these names must match the sidebar's labels.
            return view.findChild<QLabel*>(QLatin1String(name))->font().pointSizeF();
        };
        QVERIFY(
            qFuzzyCompare(sizeOf("userEmail"), appTheme().font(TextRole::Caption).pointSizeF()));
        QVERIFY(
            qFuzzyCompare(sizeOf("versionFooter"), appTheme().font(TextRole::Micro).pointSizeF()));
        QVERIFY(qFuzzyCompare(sizeOf("userName"), body));
    }

    // Every role keeps the named faces (a size or weight built anew must not drop them and
    // send each script down the system's fallback chain), and the Japanese face is the one
    // drawn, for Japanese and Latin text alike.
    void everyTextUsesTheNamedFaces() {
        const QStringList faces = appTheme().fontFamilies;
        // Exactly two families are expected, and the application font and every role built below
        // must carry both, in the same order.
        QCOMPARE(faces.size(), 2);
        QCOMPARE(QApplication::font().families(), faces);
        for (const TextRole role : {TextRole::Micro, TextRole::Body, TextRole::Display})
            QCOMPARE(appTheme().font(role, QFont::ExtraBold).families(), faces);
        // Without the first face installed, QFontInfo would report a fallback and the check below
        // would fail for a reason this message already names.
        QVERIFY2(QFontDatabase::hasFamily(faces.first()), "fonts-noto-cjk is missing");
        QLabel label(QStringLiteral("テナント選択 Sign in"));
        label.setFont(appTheme().font(TextRole::Title, QFont::Bold));
        // QFontInfo reports the family actually resolved, so a face that is requested but
        // substituted still fails here.
        QCOMPARE(QFontInfo(label.font()).family(), faces.first());
    }

    void pillsAreAsTallAsTheirTextAndNoNarrower_data() {
        // One count per row; 120 is past 99, which is why that row is named "99+".
        QTest::addColumn<qint64>("count");
        QTest::newRow("1") << qint64(1);
        QTest::newRow("42") << qint64(42);
        QTest::newRow("99+") << qint64(120);
    }

    void pillsAreAsTallAsTheirTextAndNoNarrower() {
        QFETCH(qint64, count);
        QWidget window;
        window.resize(520, 200);
        // The row and the tile share one window so a single expose shows both pills.
        auto* row = new SidebarRoomRow(group(1, count), false, {}, &window);
        row->setGeometry(0, 0, 260, appTheme().rowHeight);
        Tenant tenant;
        tenant.code = QStringLiteral("acme");
        tenant.name = QStringLiteral("Acme");
        tenant.unreadCount = count;
        auto* tile = new TenantTile(tenant, QStringLiteral(".velmio.test"), &window);
        tile->setGeometry(0, 60, 480, 70);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        checkPill(row->findChild<UnreadBadge*>());
        checkPill(tile->findChild<UnreadBadge*>());
    }

    // A row or tile with the keyboard focus looks different from one without.
    void focusIsVisible() {
        QWidget window;
        window.resize(520, 200);
        auto* row = new SidebarRoomRow(group(1), false, {}, &window);
        row->setGeometry(0, 0, 260, appTheme().rowHeight);
        Tenant tenant;
        tenant.code = QStringLiteral("acme");
        tenant.name = QStringLiteral("Acme");
        tenant.unreadCount = 3; // its accent border must not hide the ring
        auto* tile = new TenantTile(tenant, QStringLiteral(".velmio.test"), &window);
        tile->setGeometry(0, 60, 480, 70);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Each widget is grabbed without focus, then focused by Tab reason, and the two grabs must
        // differ in at least one pixel.
        for (QWidget* widget : {static_cast<QWidget*>(row), static_cast<QWidget*>(tile)}) {
            if (QWidget* focused = QApplication::focusWidget()) // activation focuses the first
                focused->clearFocus();
            const QImage before = widget->grab().toImage();
            widget->setFocus(Qt::TabFocusReason);
            QVERIFY(widget->hasFocus());
            // QImage equality compares pixels, so any change the focus ring draws is enough to
            // pass.
            QVERIFY(widget->grab().toImage() != before);
        }
    }

    void everyIconIsDrawn() {
        // Walks every enumerator from 0 to Dot, so Dot has to stay the last icon for a new one to
        // be covered.
        for (int i = 0; i <= int(VectorIcon::Dot); ++i) {
            const QImage image = vectorIcon(VectorIcon(i), Qt::black, 16).pixmap(16, 16).toImage();
            int painted = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    painted += qAlpha(image.pixel(x, y)) > 128;
            // At least 8 pixels that are more than half opaque in a 16×16 pixmap count as drawn;
            // an icon that paints nothing has none.
            QVERIFY2(painted >= 8, qPrintable(QStringLiteral("icon %1").arg(i)));
        }
    }

    // A long list scrolls inside the dark sidebar: its scroll bar is dark too.
    void sidebarScrollBarIsDark() {
        SidebarView view;
        SidebarState state;
        QList<Room> rooms;
        // Thirty rows are meant to overflow the 600-pixel height so that the vertical scroll bar
        // shows, as checked below.
        for (int id = 1; id <= 30; ++id)
            rooms.append(group(id));
        state.rooms = rooms;
        state.dms = QList<Room>{};
        view.setState(state);
        view.resize(SidebarView::width, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QScrollBar* bar =
            view.findChild<QScrollArea*>(QStringLiteral("sidebarScroll"))->verticalScrollBar();
        QVERIFY(bar->isVisible());
        // Not a single near-white pixel is allowed, so a light default scroll bar or groove fails.
        QCOMPARE(whiteShare(bar->grab().toImage()), 0.0);
    }

    void plusButtonStaysDarkUnderTheMouse() {
        SidebarView view;
        view.resize(SidebarView::width, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* plus = view.findChild<QToolButton*>(QStringLiteral("dmHeaderPlus"));
        // The hover may arrive after the move returns, so QTRY_VERIFY polls until the button
        // reports being under the mouse before it is grabbed.
        QTest::mouseMove(plus, plus->rect().center());
        QTRY_VERIFY(plus->underMouse());
        // The hovered look must not paint near-white anywhere on the button.
        QCOMPARE(whiteShare(plus->grab().toImage()), 0.0);
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
