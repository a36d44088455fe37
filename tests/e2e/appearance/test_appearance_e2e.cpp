// The whole program in a real window switching tone and text size while a busy room is open:
// the sidebar, the room (every kind of row of the demo's "全体") and a dialog are kept as
// screenshots in both tones at 100 % and 150 % for review, and the switch leaves the room
// where it was.
#include "artifacts.h"
#include "container/provider_container.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/timeline/timeline_view.h"
#include "screens/shortcuts/shortcut_help.h"
#include "shell/sidebar/sidebar_view.h"
#include "signed_in_window.h"
#include "theme/app_theme.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"

#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// The share of the picture in exactly `colour`.
double shareOf(const QImage& image, const QColor& colour) {
    qint64 count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return double(count) / std::max(1, image.width() * image.height());
}

// Whether the icon is drawn in `colour`: its strokes are (their edges blend into the ground).
bool drawnIn(const QIcon& icon, const QColor& colour) {
    const QImage image = icon.pixmap(QSize(16, 16)).toImage();
    const auto near = [](int a, int b) { return std::abs(a - b) <= 24; };
    int strokes = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 128)
                continue;
            if (!near(pixel.red(), colour.red()) || !near(pixel.green(), colour.green()) ||
                !near(pixel.blue(), colour.blue()))
                return false;
            ++strokes;
        }
    return strokes > 0;
}

void save(QWidget* widget, const QString& name) {
    QCoreApplication::processEvents(); // the last layout pass, before the grab
    const QString shot = test::artifactPath(name);
    QVERIFY(widget->grab().save(shot));
    qInfo("screenshot: %s", qPrintable(shot));
}

} // namespace

class TestAppearanceE2e : public QObject {
    Q_OBJECT

    test::SignedInWindow m_parts;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_parts.start(), qPrintable(m_parts.errorText())); }

    void bothTonesAtTwoSizes() {
        test::DevServerFixture& server = m_parts.server();
        ProviderContainer container(server.clientConfig());
        m_parts.prepare(container);
        QWidget window;
        test::SignedInWindow::show(container, window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(test::SignedInWindow::signIn(window));

        const QString alice = server.signIn(QStringLiteral("alice@velmio.test"));
        const qint64 general =
            server.roomNamed(QStringLiteral("velmio"), alice, QStringLiteral("全体"));
        ChatScreen* screen = test::SignedInWindow::openRoom(window, general);
        QVERIFY(screen);
        auto* sidebar = test::shownChild<SidebarView>(window, QStringLiteral("Sidebar"));
        QVERIFY(sidebar);
        TimelineView* timeline = screen->timeline();
        QVERIFY(test::waitUntil([&] { return timeline->rowCount() > 5; }, 30s));

        // The room stays where the reader was: the row at the top of the view keeps its place.
        timeline->verticalScrollBar()->setValue(timeline->verticalScrollBar()->maximum() / 2);
        const int anchor = timeline->hitAt(QPoint(5, 0)).row;
        const QString anchorKey = timeline->rowAt(anchor).key();
        const int anchorTop = timeline->rowRect(anchor).top();

        for (const qreal zoom : {1.0, 1.5}) {
            for (const ThemeTone tone : {ThemeTone::Light, ThemeTone::Dark}) {
                applyAppTheme(*qApp, buildAppTheme(tone, zoom));
                QCOMPARE(timeline->rowRect(timeline->indexOf(anchorKey)).top(), anchorTop);
                const QString suffix = QStringLiteral("-%1-%2.png")
                                           .arg(tone == ThemeTone::Dark ? "dark" : "light")
                                           .arg(qRound(zoom * 100));
                save(sidebar, QStringLiteral("appearance-sidebar") + suffix);
                save(&window, QStringLiteral("appearance-room") + suffix);
                QVERIFY(shareOf(sidebar->grab().toImage(), appTheme().sidebar.background) > 0.3);
                auto* send = test::shownChild<QPushButton>(window, QStringLiteral("composerSend"));
                QVERIFY(send && drawnIn(send->icon(), appTheme().onPrimary));
                auto* back = window.findChild<QAbstractButton*>(QStringLiteral("chatHeaderBack"));
                QVERIFY(back && drawnIn(back->icon(), appTheme().onSurface));
                QVERIFY(shareOf(timeline->viewport()->grab().toImage(),
                                appTheme().timeline.rowBackground) > 0.3);

                openShortcutHelp(screen);
                QDialog* help = nullptr;
                QVERIFY(test::waitUntil([&] {
                    return (help =
                                test::shownChild<QDialog>(window, QStringLiteral("shortcutHelp")));
                }));
                save(help, QStringLiteral("appearance-dialog") + suffix);
                help->reject();
                QVERIFY(test::waitUntil([&] { return !help->isVisible(); }));
            }
        }
        applyAppTheme(*qApp, buildAppTheme());
    }
};

QTEST_MAIN(TestAppearanceE2e)
#include "test_appearance_e2e.moc"
