// A room in a real window on an X display, driven only by keys and the accessibility tree, as
// a keyboard or screen-reader user would: the room opened by its accessible action from the
// sidebar, the history read back to the room's first message, a picture opened in the viewer
// and closed again, a vote and a reaction from inside their rows, and the typing line read.
#include "container/provider_container.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/timeline/message_rules.h"
#include "screens/chat/timeline/timeline_view.h"
#include "services/api/mobile_api_service.h"
#include "services/live/live_sync_service.h"
#include "services/realtime/realtime_channels.h"
#include "services/realtime/realtime_service.h"
#include "signed_in_window.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

constexpr auto bound = 30s;

// The first shown node under `root`, depth first, that `match` accepts.
QAccessibleInterface* findNode(QAccessibleInterface* root,
                               const std::function<bool(QAccessibleInterface*)>& match) {
    if (!root || !root->isValid() || root->state().invisible)
        return nullptr;
    if (match(root))
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = findNode(root->child(i), match))
            return found;
    }
    return nullptr;
}

QString nameOf(QAccessibleInterface* node) {
    return node ? node->text(QAccessible::Name) : QString();
}

void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

class TestKeyboardE2e : public QObject {
    Q_OBJECT

    test::SignedInWindow m_parts;
    QTemporaryDir m_files;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_parts.start(), qPrintable(m_parts.errorText())); }

    void aRoomByKeysAndTheTreeOnly() {
        test::DevServerFixture& server = m_parts.server();
        ProviderContainer container(server.clientConfig());
        m_parts.prepare(container);
        QWidget window;
        window.setWindowTitle(VelmioApp::title());
        test::SignedInWindow::mount(container, &window);
        window.resize(1100, 760);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(test::SignedInWindow::signIn(window));
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(&window);

        // A picture of alice's, newest in the room.
        const QString alice = server.signIn(QStringLiteral("alice@velmio.test"));
        const qint64 general =
            server.roomNamed(QStringLiteral("velmio"), alice, QStringLiteral("全体"));
        // More than two pages of history before it: the room has over 130 messages.
        const QString bobToken = server.signIn(QStringLiteral("bob@velmio.test"));
        for (int i = 0; i < 30; ++i)
            QCOMPARE(
                server
                    .request("POST",
                             QStringLiteral("/api/mobile/velmio/rooms/%1/messages").arg(general),
                             bobToken, {{QStringLiteral("body"), QStringLiteral("%1").arg(i)}})
                    .status,
                201);
        QImage picture(240, 160, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString path = m_files.filePath(QStringLiteral("keyboard.png"));
        QVERIFY(picture.save(path));
        const ChatMessage posted =
            test::await(container.read(mobileApiProvider)
                            .postMessage(QStringLiteral("velmio"), general, {path}, std::nullopt,
                                         std::nullopt));
        QCOMPARE(posted.attachments.size(), 1);

        // The sidebar's row, pressed through its accessible action; the composer takes the keys.
        QAccessibleInterface* row = nullptr;
        QVERIFY(test::waitUntil(
            [&] {
                row = findNode(tree, [](QAccessibleInterface* node) {
                    return node->role() == QAccessible::Button &&
                           nameOf(node).startsWith(QStringLiteral("全体"));
                });
                return row != nullptr;
            },
            bound));
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ChatScreen* screen = nullptr;
        QVERIFY(test::waitUntil(
            [&] {
                screen = test::shownChild<ChatScreen>(window, QStringLiteral("ChatScreen"));
                return screen && !screen->model()->isLoading();
            },
            bound));
        TimelineView* timeline = screen->timeline();
        QVERIFY(test::waitUntil(
            [&] {
                return QApplication::focusWidget() &&
                       QApplication::focusWidget()->inherits("velmio::ComposerTextEdit");
            },
            bound));

        // Back to the first message: Shift+Tab to the timeline, then Home.
        for (int i = 0; i < 12 && QApplication::focusWidget() != timeline; ++i)
            key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), timeline);
        key(Qt::Key_Home);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(timeline);
        QVERIFY(test::waitUntil([&] { return !screen->model()->hasMore(); }, bound));
        QVERIFY(test::waitUntil([&] { return timeline->currentRow() == 0; }, bound));
        const ChatMessage& first = screen->model()->messages().first();
        QVERIFY(nameOf(list->focusChild()).contains(first.body.value_or(QString()).left(8)));
        QVERIFY(screen->model()->messages().size() >= 130);

        // The picture: End, then Right until its tile; Enter opens the viewer, Escape closes it
        // and the keyboard is back on the row.
        key(Qt::Key_End);
        QAccessibleInterface* current = list->focusChild();
        QVERIFY(nameOf(current).contains(QStringLiteral("keyboard.png")));
        const auto focusedControl = [&] { return list->focusChild()->focusChild(); };
        for (int i = 0; i < 20 && nameOf(focusedControl()) != QStringLiteral("画像: keyboard.png");
             ++i)
            key(Qt::Key_Right);
        QCOMPARE(focusedControl()->role(), QAccessible::Graphic);
        key(Qt::Key_Return);
        QAccessibleInterface* viewer = nullptr;
        QVERIFY(test::waitUntil(
            [&] {
                viewer = findNode(tree, [](QAccessibleInterface* node) {
                    return node->role() == QAccessible::Dialog &&
                           nameOf(node) == QStringLiteral("keyboard.png");
                });
                return viewer != nullptr;
            },
            bound));
        QVERIFY(!screen->isVisible());
        key(Qt::Key_Escape);
        QVERIFY(test::waitUntil([&] { return QApplication::focusWidget() == timeline; }, bound));
        QVERIFY(nameOf(list->focusChild()).contains(QStringLiteral("keyboard.png")));

        // A reaction: Escape to the row, Right to its reaction button, Enter opens the strip,
        // Right on to the first quick reaction, Enter.
        key(Qt::Key_Escape);
        key(Qt::Key_Right);
        QCOMPARE(nameOf(focusedControl()), QStringLiteral("リアクション"));
        key(Qt::Key_Return);
        for (int i = 0; i < 20 && !quickReactions().contains(nameOf(focusedControl())); ++i)
            key(Qt::Key_Right);
        const QString emoji = nameOf(focusedControl());
        QVERIFY(quickReactions().contains(emoji));
        key(Qt::Key_Return);
        QVERIFY(test::waitUntil(
            [&] {
                for (const ChatMessage& m : screen->model()->messages()) {
                    if (m.id == posted.id)
                        return !m.reactionSummary.isEmpty() &&
                               m.reactionSummary.first().emoji == emoji;
                }
                return false;
            },
            bound));

        // A vote: Up to the poll's row, Right to its first option, Space.
        for (int i = 0; i < 200 && !nameOf(list->focusChild()).contains(QStringLiteral("投票: "));
             ++i)
            key(Qt::Key_Up);
        QVERIFY(nameOf(list->focusChild()).contains(QStringLiteral("投票: ")));
        const auto onOption = [&] {
            QAccessibleInterface* control = focusedControl();
            return control && (control->role() == QAccessible::RadioButton ||
                               control->role() == QAccessible::CheckBox);
        };
        for (int i = 0; i < 20 && !onOption(); ++i)
            key(Qt::Key_Right);
        QVERIFY(onOption());
        const QString option = nameOf(focusedControl());
        const bool wasChecked = focusedControl()->state().checked;
        key(Qt::Key_Space);
        QVERIFY2(test::waitUntil(
                     [&] {
                         QAccessibleInterface* control = focusedControl();
                         return control && bool(control->state().checked) != wasChecked;
                     },
                     bound),
                 qPrintable(option));

        // The typing line speaks who types.
        const qint64 bob = server
                               .request("GET", QStringLiteral("/api/mobile/auth/me"),
                                        server.signIn(QStringLiteral("bob@velmio.test")))
                               .json()[QStringLiteral("user")][QStringLiteral("id")]
                               .toInteger();
        QAccessibleInterface* typing = nullptr;
        QVERIFY(test::waitUntil(
            [&] {
                container.read(liveSyncProvider)
                    .realtime()
                    ->handleFrame(
                        QStringLiteral(R"({"event":"client-typing","channel":"%1","data":)"
                                       R"({"user_id":%2,"user_name":"bob"}})")
                            .arg(RealtimeChannels::room(general))
                            .arg(bob));
                typing = findNode(tree, [](QAccessibleInterface* node) {
                    return nameOf(node).endsWith(QStringLiteral("が入力中..."));
                });
                return typing != nullptr;
            },
            bound));
        QCOMPARE(typing->role(), QAccessible::StaticText);
    }
};

QTEST_MAIN(TestKeyboardE2e)
#include "test_keyboard_e2e.moc"
