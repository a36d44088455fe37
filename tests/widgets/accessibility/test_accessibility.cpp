// What a screen reader and a keyboard user get from the tenant choice and the sidebar,
// signed in at the local server: names and roles read through QAccessible, no decorative
// symbol spoken, counts spoken with their meaning, and the Tab, Enter and Space path; and the
// dialogs' buttons, in the platform's order everywhere with the affirmative one the default.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "keyring_fixture.h"
#include "providers/auth_state_notifier.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "screens/chat/composer/shortcuts_dialog.h"
#include "screens/chat/dialogs/edit_message_dialog.h"
#include "screens/chat/dialogs/poll_dialog.h"
#include "screens/chat/group_settings/webhook_url_dialog.h"
#include "screens/tasks/due_picker_dialog.h"
#include "screens/tasks/task_create_dialog.h"
#include "screens/tenant_select/tenant_select_screen.h"
#include "screens/tenant_select/tenant_tile.h"
#include "screens/version/manual_update_dialog.h"
#include "services/auth/token_storage.h"
#include "shell/sidebar/group_list_reorderable.h"
#include "shell/sidebar/sidebar.h"
#include "shell/sidebar/sidebar_room_row.h"
#include "shell/sidebar/sidebar_view.h"
#include "wait.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

struct Node {
    QAccessible::Role role;
    QString name;
    QString description;
    QString objectName;
};

// Every shown node under `root`, depth first, as a screen reader reaches it.
QList<Node> walk(QWidget* root) {
    QList<Node> nodes;
    std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* node) {
        if (!node || !node->isValid() || node->state().invisible)
            return;
        nodes.append({node->role(), node->text(QAccessible::Name),
                      node->text(QAccessible::Description),
                      node->object() ? node->object()->objectName() : QString()});
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->child(i));
    };
    visit(QAccessible::queryAccessibleInterface(root));
    return nodes;
}

// No symbol that only decorates is spoken, and every control has a name.
void checkSpokenTexts(const QList<Node>& nodes) {
    static const QStringList decorative{"🏢", "⠿", "➜", "⎋", "⟳", "⇄", "🔍", "🔔", "🔕", "★", "›"};
    for (const Node& node : nodes) {
        for (const QString& symbol : decorative)
            QVERIFY2(!node.name.contains(symbol) && !node.description.contains(symbol),
                     qPrintable(node.objectName + QStringLiteral(": ") + node.name));
        if (node.role == QAccessible::Button)
            QVERIFY2(!node.name.trimmed().isEmpty(), qPrintable(node.objectName));
    }
}

const Node* find(const QList<Node>& nodes, const QString& objectName) {
    for (const Node& node : nodes)
        if (node.objectName == objectName)
            return &node;
    return nullptr;
}

// Tab once from where the focus is (the window when nothing has it); the focused widget.
QWidget* tab(QWidget& window, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(from, Qt::Key_Tab, modifiers);
    return QApplication::focusWidget();
}

// Activating a window focuses the first widget of its tab order; the walks start before that.
void startFromNothing() {
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
}

// The dialog named in the table of `dialogButtons`.
std::unique_ptr<QDialog> dialogNamed(const QString& name, ProviderContainer& container,
                                     QWidget* parent) {
    if (name == u"poll")
        return std::make_unique<PollDialog>(parent);
    if (name == u"edit message")
        return std::make_unique<EditMessageDialog>(QStringLiteral("本文"), parent);
    if (name == u"due time")
        return std::make_unique<DuePickerDialog>(parent);
    if (name == u"task")
        return std::make_unique<TaskCreateDialog>(container, TaskQuery{1}, parent);
    if (name == u"manual update")
        return std::make_unique<ManualUpdateDialog>(parent);
    if (name == u"webhook address")
        return std::make_unique<WebhookUrlDialog>(
            Webhook{1, QStringLiteral("CI"), QStringLiteral("https://example.com/h/1"), {}, {}},
            parent);
    if (name == u"slash shortcuts")
        return std::make_unique<ShortcutsDialog>(parent);
    return std::make_unique<ConfirmDialog>(parent, QStringLiteral("削除しますか?"), QString(),
                                           QStringLiteral("削除"));
}

QPushButton* buttonNamed(QDialog& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

QWidget* press(Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused, key);
    return focused;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    test::KeyringFixture m_keyring{test::KeyringFixture::Mode::EmptyBus};
    test::DevServerFixture m_server;

    // alice signed in, her session restored from the stored token as at a start.
    std::unique_ptr<ProviderContainer> signedIn() {
        auto c = std::make_unique<ProviderContainer>(m_server.clientConfig());
        const QString token = m_server.signIn(QStringLiteral("alice@velmio.test"));
        if (token.isEmpty())
            return nullptr;
        test::await(c->read(tokenStorageProvider).writeToken(token));
        AuthStateNotifier& session = c->read(authStateProvider);
        if (!test::waitUntil([&] { return session.snapshot().tenants.size() >= 2; }, 15s))
            return nullptr;
        return c;
    }

    static bool activate(QWidget& window) {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.error()));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
    }

    // Every dialog lays its closing buttons out in a QDialogButtonBox, so in the platform's
    // order, the same in all of them; the affirmative one is the default, except where it
    // destroys something (Return alone never does).
    void dialogButtons_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("affirmative");
        QTest::addColumn<QString>("byDefault");
        QTest::newRow("poll") << "poll"
                              << "作成"
                              << "作成";
        QTest::newRow("edit message") << "edit message"
                                      << "保存"
                                      << "保存";
        QTest::newRow("due time") << "due time"
                                  << "OK"
                                  << "OK";
        QTest::newRow("task") << "task"
                              << "作成"
                              << "作成";
        QTest::newRow("manual update") << "manual update"
                                       << "ブラウザで DL"
                                       << "ブラウザで DL";
        QTest::newRow("webhook address") << "webhook address"
                                         << "閉じる"
                                         << "閉じる";
        QTest::newRow("slash shortcuts") << "slash shortcuts"
                                         << "閉じる"
                                         << "閉じる";
        QTest::newRow("destructive confirmation") << "confirm"
                                                  << "削除"
                                                  << "キャンセル";
    }
    void dialogButtons() {
        QFETCH(QString, dialog);
        QFETCH(QString, affirmative);
        QFETCH(QString, byDefault);
        ProviderContainer container(m_server.clientConfig());
        QWidget window;
        window.resize(900, 700);
        window.show();
        auto shown = dialogNamed(dialog, container, &window);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

        QPushButton* yes = buttonNamed(*shown, affirmative);
        QVERIFY(yes);
        auto* box = qobject_cast<QDialogButtonBox*>(yes->parentWidget());
        QVERIFY2(box, "the affirmative button sits in a QDialogButtonBox");
        QCOMPARE(box->buttonRole(yes), QDialogButtonBox::AcceptRole);
        QPushButton* expectedDefault = buttonNamed(*shown, byDefault);
        QVERIFY(expectedDefault && expectedDefault->isDefault());
        for (QPushButton* button : shown->findChildren<QPushButton*>())
            QVERIFY2(button == expectedDefault || !button->isDefault(), qPrintable(button->text()));

        // Cancel, where there is one, sits on the same side of it as in a plain OK/Cancel box.
        if (QPushButton* no = buttonNamed(*shown, QStringLiteral("キャンセル"))) {
            QCOMPARE(no->parentWidget(), box);
            QCOMPARE(box->buttonRole(no), QDialogButtonBox::RejectRole);
            QDialogButtonBox reference(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
            reference.show();
            QVERIFY(QTest::qWaitForWindowExposed(&reference));
            const bool okFirst = reference.button(QDialogButtonBox::Ok)->x() <
                                 reference.button(QDialogButtonBox::Cancel)->x();
            box->layout()->activate();
            QCOMPARE(yes->x() < no->x(), okFirst);
        }
    }

    // A notice that appears by itself is spoken as one, named by its text. (The announcement
    // itself goes through the platform's bridge, which an offscreen run has not.)
    void noticesAreSpokenAsNotices() {
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Toast* toast = Toast::show(&window, QStringLiteral("保存しました"));
        QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(toast);
        QCOMPARE(notice->role(), QAccessible::Notification);
        QCOMPARE(notice->text(QAccessible::Name), QStringLiteral("保存しました"));
        checkSpokenTexts(walk(&window));
    }

    void tenantChoiceSpeaksAndWorksFromTheKeyboard() {
        auto c = signedIn();
        QVERIFY(c);
        AuthStateNotifier& session = c->read(authStateProvider);
        QSignalSpy refreshed(&session, &AuthStateNotifier::changed);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new TenantSelectScreen(*c, nullptr, &window));
        window.resize(900, 640);
        QVERIFY(activate(window));
        QVERIFY(refreshed.wait(10000)); // the screen's own refresh of the tenants
        QVERIFY(test::waitUntil([&] {
            const auto tiles = window.findChildren<TenantTile*>();
            return !tiles.isEmpty() && std::all_of(tiles.cbegin(), tiles.cend(),
                                                   [](auto* tile) { return tile->isVisible(); });
        }));

        const QList<Tenant> tenants = session.snapshot().tenants;
        const QList<Node> nodes = walk(&window);
        checkSpokenTexts(nodes);
        bool spokeUnread = false;
        for (const Tenant& tenant : tenants) {
            const Node* tile = find(nodes, QStringLiteral("tenantTile-") + tenant.code);
            QVERIFY(tile);
            QCOMPARE(tile->role, QAccessible::Button);
            QVERIFY(tile->name.startsWith(tenant.name));
            QVERIFY(tile->name.contains(TenantTile::roleLabel(tenant.role)));
            if (tenant.unreadCount > 0) {
                QVERIFY(tile->name.contains(QStringLiteral("未読 %1 件").arg(tenant.unreadCount)));
                spokeUnread = true;
            }
        }
        QVERIFY(spokeUnread); // the seed leaves alice unread messages somewhere
        QCOMPARE(find(nodes, QStringLiteral("tenantLogoutButton"))->name,
                 QStringLiteral("ログアウト"));

        // The first Tab lands on the first tenant, the last one on sign-out.
        startFromNothing();
        QStringList path;
        for (qsizetype i = 0; i <= tenants.size(); ++i)
            path << tab(window)->objectName();
        QStringList expected;
        for (const Tenant& tenant : tenants)
            expected << QStringLiteral("tenantTile-") + tenant.code;
        expected << QStringLiteral("tenantLogoutButton");
        QCOMPARE(path, expected);

        // A refresh redraws the rows; the focused tenant keeps the focus.
        QCOMPARE(tab(window, Qt::ShiftModifier)->objectName(), expected[tenants.size() - 1]);
        session.setLoggedIn(*session.snapshot().user, tenants);
        QVERIFY(test::waitUntil([&] {
            auto* focused = qobject_cast<TenantTile*>(QApplication::focusWidget());
            return focused && focused->code() == tenants.last().code && focused->isVisible();
        }));

        // Enter chooses the focused tenant; Space too; so does a screen reader's press.
        press(Qt::Key_Enter);
        QCOMPARE(c->read(currentTenantCodeProvider), std::optional(tenants.last().code));
        tab(window, Qt::ShiftModifier);
        press(Qt::Key_Space);
        QCOMPARE(c->read(currentTenantCodeProvider), std::optional(tenants.first().code));
        QAccessibleInterface* last = QAccessible::queryAccessibleInterface(
            window.findChild<TenantTile*>(QStringLiteral("tenantTile-") + tenants.last().code));
        last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(c->read(currentTenantCodeProvider), std::optional(tenants.last().code));
    }

    void sidebarSpeaksAndWorksFromTheKeyboard() {
        auto c = signedIn();
        QVERIFY(c);
        c->set(currentTenantCodeProvider, std::optional<QString>(QStringLiteral("velmio")));
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* sidebar = new Sidebar(*c, nullptr, &window);
        layout->addWidget(sidebar);
        layout->addStretch();
        window.resize(880, 600);
        QVERIFY(activate(window));
        SidebarView* view = sidebar->view();
        // Both lists in, and their rows shown (rows just made are shown by the event loop).
        QVERIFY(test::waitUntil(
            [&] {
                const auto rows = view->others()->rows();
                return view->property("benchReady").toBool() && !rows.isEmpty() &&
                       std::all_of(rows.cbegin(), rows.cend(),
                                   [](auto* row) { return row->isVisible(); });
            },
            15s));

        const QList<Node> nodes = walk(&window);
        checkSpokenTexts(nodes);
        const QList<std::pair<QString, QString>> named{
            {"tenantSwitch", "テナントを切り替え"},
            {"searchInput", "メッセージを検索"},
            {"groupHeaderPlus", "グループチャットを作成"},
            {"dmHeaderPlus", "ダイレクトメッセージを開始"},
            {"settingsLink", "通知設定"},
            {"versionLink", "バージョン確認"},
            {"logoutButton", "ログアウト"},
        };
        for (const auto& [objectName, name] : named) {
            const Node* node = find(nodes, objectName);
            QVERIFY2(node, qPrintable(objectName));
            QCOMPARE(node->role, QAccessible::Button);
            QCOMPARE(node->name, name);
        }
        QVERIFY(find(nodes, QStringLiteral("tenantTileButton"))
                    ->name.startsWith(QStringLiteral("ヴェルミオ")) ||
                find(nodes, QStringLiteral("tenantTileButton"))
                    ->name.contains(QStringLiteral("velmio")));
        bool spokeUnread = false;
        QList<SidebarRoomRow*> rows = view->favourites()->rows() + view->others()->rows();
        for (const Room& room : view->state().rooms.value() + view->state().dms.value()) {
            const Node* node = find(nodes, QStringLiteral("roomRow-%1").arg(room.id));
            if (!node)
                continue; // a kind of room the sidebar does not list
            QCOMPARE(node->role, QAccessible::Button);
            QVERIFY(node->name.startsWith(room.displayName()));
            if (room.unreadCount > 0) {
                QVERIFY(node->name.contains(QStringLiteral("未読 %1 件").arg(room.unreadCount)));
                spokeUnread = true;
            }
        }
        QVERIFY(spokeUnread);

        // Tab walks the sidebar from top to bottom and ends on sign-out; each list of rooms is
        // one stop, entered at its first row.
        QList<SidebarRoomRow*> dmRows;
        for (auto* row : view->findChildren<SidebarRoomRow*>()) {
            if (row->isVisible() && !rows.contains(row))
                dmRows << row;
        }
        QVERIFY(rows.size() > 2 && dmRows.size() > 1);
        const QStringList expected{"tenantTileButton", "tenantSwitch",
                                   "searchInput",      "shortcutHelpButton",
                                   "groupHeaderPlus",  rows.first()->objectName(),
                                   "dmHeaderPlus",     dmRows.first()->objectName(),
                                   "settingsLink",     "versionLink",
                                   "logoutButton"};
        startFromNothing();
        QStringList path;
        for (qsizetype i = 0; i < expected.size(); ++i)
            path << tab(window)->objectName();
        QCOMPARE(path, expected);

        // Inside a list the arrows, Home, End and typing move; Tab comes back to the row left.
        rows.first()->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), rows.at(1));
        press(Qt::Key_End);
        QCOMPARE(QApplication::focusWidget(), rows.last());
        press(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), rows.at(rows.size() - 2));
        press(Qt::Key_Home);
        QCOMPARE(QApplication::focusWidget(), rows.first());
        const QString wanted = rows.at(2)->accessibleName().left(2);
        for (const QChar letter : wanted) { // room names are not ASCII: keys by their text
            QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
            QApplication::sendEvent(QApplication::focusWidget(), &typed);
        }
        QVERIFY2(
            QApplication::focusWidget()->accessibleName().startsWith(wanted, Qt::CaseInsensitive),
            qPrintable(QApplication::focusWidget()->accessibleName()));
        QWidget* left = QApplication::focusWidget();
        QCOMPARE(tab(window)->objectName(), QStringLiteral("dmHeaderPlus"));
        QCOMPARE(tab(window, Qt::ShiftModifier), left);
        QCOMPARE(tab(window)->objectName(), QStringLiteral("dmHeaderPlus"));
        QCOMPARE(tab(window), dmRows.first());
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), dmRows.at(1));
        QCOMPARE(tab(window)->objectName(), QStringLiteral("settingsLink"));

        // A row moved with Alt+Down is made anew and keeps the keyboard, Tab stop and all.
        const QList<SidebarRoomRow*> others = view->others()->rows();
        QVERIFY(others.size() >= 2);
        const qint64 moved = others.first()->roomId();
        others.first()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(others.first(), Qt::Key_Down, Qt::AltModifier);
        const auto focusedRoom = [] {
            auto* row = qobject_cast<SidebarRoomRow*>(QApplication::focusWidget());
            return row ? row->roomId() : qint64(-1);
        };
        QVERIFY(test::waitUntil([&] { return focusedRoom() == moved; }));
        tab(window);
        tab(window, Qt::ShiftModifier);
        QCOMPARE(focusedRoom(), moved);

        // Enter and Space act on what has the focus.
        QSignalSpy navigate(view, &SidebarView::navigate);
        view->findChild<QWidget*>(QStringLiteral("logoutButton"))->setFocus(Qt::TabFocusReason);
        tab(window, Qt::ShiftModifier); // バージョン確認
        press(Qt::Key_Space);
        QCOMPARE(navigate.last().first().toString(), QStringLiteral("/version"));
        QWidget* focused = nullptr;
        for (qsizetype i = 0; i < expected.size() && !qobject_cast<SidebarRoomRow*>(focused); ++i)
            focused = tab(window, Qt::ShiftModifier);
        auto* row = qobject_cast<SidebarRoomRow*>(focused);
        QVERIFY(row);
        press(Qt::Key_Return);
        QCOMPARE(navigate.last().first().toString(),
                 QStringLiteral("/rooms/%1").arg(row->roomId()));
        for (const char* name : {"tenantTileButton", "tenantSwitch"}) {
            navigate.clear();
            view->findChild<QWidget*>(QLatin1String(name))->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Enter);
            QCOMPARE(navigate.size(), 1);
            QCOMPARE(navigate.last().first().toString(), QStringLiteral("/tenants"));
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
