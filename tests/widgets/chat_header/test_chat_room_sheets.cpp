// The members, add-member and group settings sheets against the local server, offscreen, for
// a member, an administrator and the owner: what each sees, the debounced search, adding with
// per-row progress, leaving, the notification level and favourite applied at once and taken
// back when the server refuses, saving and deleting the group, every failure's message, and a
// webhook's round trip (create, post through it, see the message live, delete, refused).
#include "artifacts.h"
#include "screens/chat/group_settings/group_settings_sheet.h"
#include "screens/chat/group_settings/webhook_section.h"
#include "screens/chat/group_settings/webhook_url_dialog.h"
#include "screens/chat/members/add_member_sheet.h"
#include "screens/chat/members/members_sheet.h"
#include "signed_in_room_fixture.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

constexpr int wide = 1000;

// Returns the first visible descendant of type T with the given object name, or null if none is
// visible. The default null name matches every object name. Hidden children are skipped, so a
// widget that exists but is hidden counts as absent, and the role tests rely on that.
template <typename T> T* shown(QWidget& root, const QString& name = {}) {
    for (T* child : root.findChildren<T*>(name)) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

// Polls `shown` through test::waitUntil and returns what the last poll found. The assignment
// inside the lambda keeps the widget, so the caller needs no second search. If the wait ends
// without a match, `found` is still null.
template <typename T> T* waitShown(QWidget& root, const QString& name = {}) {
    T* found = nullptr;
    test::waitUntil([&] { return (found = shown<T>(root, name)) != nullptr; });
    return found;
}

// An empty string never starts with a non-empty prefix, so while no toast is up, waitToast keeps
// polling.
QString toastText(QWidget& anchor) {
    auto* toast = Toast::current(&anchor);
    return toast ? toast->text() : QString();
}

// Matches by prefix because failure toasts put the server's varying reason after a fixed lead-in
// such as "追加に失敗: ".
bool waitToast(QWidget& anchor, const QString& prefix) {
    return test::waitUntil([&] { return toastText(anchor).startsWith(prefix); });
}

// Answers the confirmation that opens over `root`.
bool answer(QWidget& root, bool confirm) {
    // Returns false before clicking when no dialog becomes visible, so the caller's QVERIFY fails
    // instead of a null dereference.
    auto* dialog = waitShown<ConfirmDialog>(root);
    if (!dialog)
        return false;
    // Picks the button by object name: confirmAccept to agree, confirmCancel to decline.
    dialog
        ->findChild<QPushButton*>(confirm ? QStringLiteral("confirmAccept")
                                          : QStringLiteral("confirmCancel"))
        ->click();
    return true;
}

// Collects the property of each visible row in the order findChildren returns them. membersByRole
// compares this list element by element, so it relies on rows being created in display order. A
// missing property reads as 0.
QList<qint64> rowIds(QWidget& sheet, const QString& rowName, const char* property) {
    QList<qint64> ids;
    for (auto* row : sheet.findChildren<QWidget*>(rowName)) {
        if (row->isVisible())
            ids << row->property(property).toLongLong();
    }
    return ids;
}

} // namespace

// One fixture `m` serves every test function: its server starts in initTestCase and stops in
// cleanupTestCase. Each test makes its own room under a name from uniqueName, so no test sees
// another's group.
class TestChatRoomSheets : public QObject {
    Q_OBJECT

    test::SignedInRoomFixture m;
    // Only ever incremented, so within a run every name from uniqueName is distinct.
    int m_counter = 0;
    // Room kept for webhookRoundTrip; initTestCase explains why it is made first.
    qint64 m_hookRoom = 0;

    qint64 id(const char* who) const { return m.ids.value(QString::fromLatin1(who)); }
    // For example, uniqueName("add") after two earlier calls gives "add-3".
    QString uniqueName(const char* stem) {
        return QStringLiteral("%1-%2").arg(QLatin1String(stem)).arg(++m_counter);
    }

    // Opens the sheet through the header, as a user would, and waits until it is visible under the
    // screen. Returns null if it never shows.
    MembersSheet* openMembers(ChatScreen& screen) {
        screen.header()->showMembers();
        return waitShown<MembersSheet>(screen);
    }

    GroupSettingsSheet* openSettings(ChatScreen& screen) {
        screen.header()->showGroupSettings();
        return waitShown<GroupSettingsSheet>(screen);
    }

    // Counts how often `what` appears in the local server's log. The log spans the whole run, so
    // tests compare a count before and after an action, never an absolute number.
    int requests(const QString& what) { return int(m.server.log().count(what)); }

    // Reads the room as alice. Any status other than 200, such as after leaving or deletion, gives
    // nullopt, which the tests read as no longer a member.
    std::optional<QJsonObject> membershipOf(qint64 roomId) {
        const auto reply = m.request("GET", QStringLiteral("/rooms/%1").arg(roomId), m.aliceToken);
        if (reply.status != 200)
            return std::nullopt;
        return reply.json()[QStringLiteral("room")].toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        const QString failure = m.start();
        // start returns an empty string on success and the failure text otherwise, which QVERIFY2
        // prints.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Made before any group is deleted: the local server hands a deleted room's id to the
        // next new room, and a channel name seen before would muddle the wait for this one's.
        m_hookRoom = m.groupWithAliceAs(QStringLiteral("admin"), uniqueName("hooks"));
        QVERIFY(m_hookRoom > 0);
    }

    void cleanupTestCase() { m.stop(); }

    // Only administrators and owners may invite.
    void membersByRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("canInvite");
        QTest::newRow("member") << "member" << false;
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("owner") << "owner" << true;
    }
    void membersByRole() {
        QFETCH(QString, role);
        QFETCH(bool, canInvite);
        const qint64 room = m.groupWithAliceAs(role, uniqueName("roles"));
        auto screen = m.open(room, wide);
        QVERIFY(screen);
        auto* sheet = openMembers(*screen);
        QVERIFY(sheet);
        // The add button must be visible exactly for the roles that may invite.
        QCOMPARE(shown<QPushButton>(*sheet, QStringLiteral("membersAdd")) != nullptr, canInvite);
        // Leaving is offered to every role, including the owner.
        QVERIFY(shown<QPushButton>(*sheet, QStringLiteral("membersLeave")));
        // Owner, then administrator, then members, whatever the names.
        QList<qint64> expected;
        // The expected ids are compared in order, so a change in the sheet's sort fails here even
        // when the same people are listed.
        if (role == QLatin1String("owner"))
            expected = {id("alice"), id("carol")};
        else if (role == QLatin1String("admin"))
            expected = {id("bob"), id("alice"), id("carol")};
        else // two members by name in character-code order: 鈴木 (U+9234) before 青木 (U+9752)
            expected = {id("bob"), id("carol"), id("alice")};
        QCOMPARE(rowIds(*sheet, QStringLiteral("memberRow"), "memberId"), expected);
        auto* handle = shown<QLabel>(*sheet, QStringLiteral("memberHandle"));
        QVERIFY(handle);
        // In a wide window each row shows the handle in parentheses after the name.
        QVERIFY(handle->text().startsWith(QStringLiteral("(@u")));
        // The wait polls the screen rather than the sheet pointer, which may no longer be valid
        // once the sheet closes.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(test::waitUntil([&] { return !shown<MembersSheet>(*screen); }));
    }

    // A wide window shows the sheets as centred dialogs of bounded width without the drag
    // handle; a narrow one as sheets along its bottom. The owner's settings stay inside it.
    void sheetPlacementFollowsTheLayout_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("centred");
        // 1000 pixels is expected to give the centred layout, and 600 the bottom one.
        QTest::newRow("wide") << wide << true;
        QTest::newRow("narrow") << 600 << false;
    }
    void sheetPlacementFollowsTheLayout() {
        QFETCH(int, width);
        QFETCH(bool, centred);
        const qint64 room = m.groupWithAliceAs(QStringLiteral("owner"), uniqueName("placed"));
        auto screen = m.open(room, width);
        QVERIFY(screen);
        // The window's rectangle in global coordinates, the frame in which each sheet's
        // frameGeometry is compared.
        const QRect window(screen->window()->mapToGlobal(QPoint()), screen->window()->size());
        // The braced list needs one element type, hence the casts to the common BottomSheet base.
        // Both sheets must then pass the same placement checks.
        for (BottomSheet* sheet : {static_cast<BottomSheet*>(openMembers(*screen)),
                                   static_cast<BottomSheet*>(openSettings(*screen))}) {
            QVERIFY(sheet);
            QCOMPARE(sheet->placement(),
                     centred ? SheetPlacement::Centred : SheetPlacement::Bottom);
            const QRect placed = sheet->frameGeometry();
            QVERIFY(window.contains(placed));
            if (centred) {
                QVERIFY(placed.width() <= BottomSheet::centredMaxWidth);
                // Allows one pixel for rounding. For example, a 601-pixel sheet in a 1000-pixel
                // window leaves 399 pixels to share, so the centres can differ by half a pixel.
                QVERIFY(qAbs(placed.center().x() - window.center().x()) <= 1);
            } else {
                // A bottom sheet spans the full width and sits flush with the window's bottom
                // edge.
                QCOMPARE(placed.width(), window.width());
                QCOMPARE(placed.bottom(), window.bottom());
            }
            // findChild, not shown: in the centred layout the handle must still exist, only
            // hidden.
            auto* handle = sheet->findChild<QWidget*>(QStringLiteral("dragHandle"));
            QVERIFY(handle);
            QCOMPARE(handle->isVisible(), !centred);
            // Saves an image per sheet and layout, named by object name and width class, for
            // inspection. It does not affect the result.
            sheet->grab().save(test::artifactPath(
                QStringLiteral("%1-%2.png").arg(sheet->objectName(), centred ? "wide" : "narrow")));
            sheet->close();
        }
    }

    // Only the signed-in user's own entry offers leaving; a narrow window shows no handles.
    void membersWithoutTheUser() {
        auto screen = m.open(m.general, 600);
        QVERIFY(screen);
        // Copies the loaded member list, drops alice, and opens the sheet directly with it. The
        // sheet then serves a room in which the user is not listed.
        QList<RoomMember> members = screen->model()->detail()->members;
        members.removeIf([&](const RoomMember& member) { return member.id == id("alice"); });
        auto* sheet = MembersSheet::open(*m.container, m.general, members, screen.get());
        QVERIFY(test::waitUntil([&] { return sheet->isVisible(); }));
        QVERIFY(!shown<QPushButton>(*sheet, QStringLiteral("membersLeave")));
        QVERIFY(!shown<QPushButton>(*sheet, QStringLiteral("membersAdd"))); // not in the list
        QVERIFY(!shown<QLabel>(*sheet, QStringLiteral("memberHandle")));
        sheet->close();
    }

    void addMembers() {
        const qint64 room = m.groupWithAliceAs(QStringLiteral("owner"), uniqueName("add"));
        auto screen = m.open(room, wide);
        QVERIFY(screen);
        auto* members = openMembers(*screen);
        QVERIFY(members);
        shown<QPushButton>(*members, QStringLiteral("membersAdd"))->click();
        // The add sheet is found under the members sheet, which must therefore be one of its
        // ancestors.
        auto* sheet = waitShown<AddMemberSheet>(*members);
        QVERIFY(sheet);
        // The first search lists everyone not in the room.
        QVERIFY(
            test::waitUntil([&] { return !sheet->isSearching() && !sheet->results().isEmpty(); }));
        // The room holds alice and carol, so they must be missing from the results, while
        // outsiders such as dave and bob appear.
        QList<qint64> listed;
        for (const auto& user : sheet->results())
            listed << user.id;
        QVERIFY(listed.contains(id("dave")) && listed.contains(id("bob")));
        QVERIFY(!listed.contains(id("carol")) && !listed.contains(id("alice")));

        // Quick typing sends one search after the pause, with the text trimmed.
        const QString search =
            QStringLiteral("GET ") + m.path(QStringLiteral("/tenant-users/search"));
        // The method plus the logged path, so that only search requests are counted.
        const int before = requests(search);
        // The spy exists before typing, so the single emission after the pause is caught.
        QSignalSpy searched(sheet, &AddMemberSheet::searched);
        // Four edits in a row with no event processing between them. Exactly one request must
        // follow, and the padded " dave " must still find dave.
        for (const char* text : {"d", "da", "dav", " dave "})
            sheet->queryField()->setText(QString::fromLatin1(text));
        // Right after typing, a search is pending but not yet sent.
        QVERIFY(sheet->isSearchPending());
        QVERIFY(searched.wait(5000));
        QVERIFY(!sheet->isSearchPending());
        // One more request than before, despite four edits.
        QCOMPARE(requests(search), before + 1);
        QCOMPARE(sheet->results().size(), 1);
        QCOMPARE(sheet->results().first().id, id("dave"));

        // Adding: the row shows its progress, then the user leaves the results.
        auto* add = waitShown<QPushButton>(*sheet, QStringLiteral("candidateAdd"));
        QVERIFY(add);
        add->click();
        // The adding flag turns true as soon as the button is clicked, before the server answers.
        QVERIFY(sheet->isAdding(id("dave")));
        QVERIFY(waitShown<QWidget>(*sheet, QStringLiteral("candidateAdding")));
        // A successful addition removes the user from the results. With one result, the list
        // becomes empty.
        QVERIFY(test::waitUntil([&] { return sheet->results().isEmpty(); }));
        QVERIFY(!sheet->isAdding(id("dave")));
        QVERIFY(test::waitUntil(
            [&] { return toastText(*sheet) == QStringLiteral("田中 デイブ を追加しました"); }));
        // With no results left, the sheet shows its empty-state label.
        QVERIFY(waitShown<QLabel>(*sheet, QStringLiteral("addMemberNone")));

        // A failed addition keeps the user with the button, and says why.
        sheet->queryField()->setText(QStringLiteral("erin"));
        // The new text starts another debounced search. Waiting for `searched` gives the sheet
        // erin as the only result.
        QVERIFY(searched.wait(5000));
        QCOMPARE(sheet->results().size(), 1);
        // The room is deleted through the API as alice, so the sheet's next addition is refused.
        // Dividing by 100 accepts any 2xx status.
        QCOMPARE(m.request("DELETE", QStringLiteral("/rooms/%1").arg(room), m.aliceToken).status /
                     100,
                 2);
        waitShown<QPushButton>(*sheet, QStringLiteral("candidateAdd"))->click();
        QVERIFY(waitToast(*sheet, QStringLiteral("追加に失敗: ")));
        QCOMPARE(sheet->results().size(), 1);
        // After the failure the progress flag is cleared and the add button is back on the row.
        QVERIFY(!sheet->isAdding(id("erin")));
        QVERIFY(waitShown<QPushButton>(*sheet, QStringLiteral("candidateAdd")));
        // A search that fails keeps the results and shows the error in the sheet.
        sheet->queryField()->setText(QStringLiteral("er"));
        // With the room gone, this search fails too, which brings up the in-sheet error label.
        QVERIFY(searched.wait(5000));
        auto* error = waitShown<QLabel>(*sheet, QStringLiteral("addMemberError"));
        QVERIFY(error);
        QVERIFY(error->text().startsWith(QStringLiteral("エラー: ")));
        // The failed search leaves the earlier erin result in place.
        QCOMPARE(sheet->results().size(), 1);
        sheet->close();
    }

    // The members count in the header grows once the room detail has reloaded after adding.
    void headerFollowsAddition() {
        const qint64 room = m.groupWithAliceAs(QStringLiteral("admin"), uniqueName("count"));
        auto screen = m.open(room, wide);
        QVERIFY(screen);
        // The header menu's first entry carries the member count, three when the room is made.
        QCOMPARE(screen->header()->menu()->actions().first()->text(),
                 QStringLiteral("メンバー (3人)"));
        auto* members = openMembers(*screen);
        shown<QPushButton>(*members, QStringLiteral("membersAdd"))->click();
        auto* sheet = waitShown<AddMemberSheet>(*members);
        QVERIFY(sheet);
        QVERIFY(test::waitUntil([&] { return !sheet->results().isEmpty(); }));
        // Calls add directly with the first result and awaits what it returns, skipping the
        // button. Only the header is under test here.
        test::await(sheet->add(sheet->results().first()));
        // The count changes only after the room detail reloads, so the test polls rather than
        // checking once.
        QVERIFY(test::waitUntil([&] {
            return screen->header()->menu()->actions().first()->text() ==
                   QStringLiteral("メンバー (4人)");
        }));
        sheet->close();
        members->close();
    }

    void leave() {
        const qint64 room = m.groupWithAliceAs(QStringLiteral("member"), uniqueName("leave"));
        auto screen = m.open(room, wide);
        QVERIFY(screen);
        auto* sheet = openMembers(*screen);
        QVERIFY(sheet);
        // Declining keeps everything.
        shown<QPushButton>(*sheet, QStringLiteral("membersLeave"))->click();
        // Declining closes only the dialog. The sheet stays and the room still lists alice.
        QVERIFY(answer(*sheet, false));
        QVERIFY(sheet->isVisible());
        QVERIFY(membershipOf(room));

        // The sheet may be deleted after leaving. The QPointer then turns null, so the wait
        // accepts either deletion or hiding.
        QPointer<MembersSheet> alive(sheet);
        shown<QPushButton>(*sheet, QStringLiteral("membersLeave"))->click();
        QVERIFY(answer(*sheet, true));
        QVERIFY(test::waitUntil([&] { return !alive || !alive->isVisible(); }));
        // The toast is anchored to the screen because the sheet is gone.
        QVERIFY(waitToast(*screen, QStringLiteral("グループから脱退しました")));
        QVERIFY(screen->isVisible()); // the room's screen stays
        QVERIFY(!membershipOf(room));
    }

    // The last member may not leave: the server refuses and the sheet stays with the reason.
    void leaveRefused() {
        // An empty member list makes alice the room's only member.
        const qint64 room = m.newGroup(m.aliceToken, uniqueName("alone"), {});
        auto screen = m.open(room, wide);
        QVERIFY(screen);
        auto* sheet = openMembers(*screen);
        shown<QPushButton>(*sheet, QStringLiteral("membersLeave"))->click();
        QVERIFY(answer(*sheet, true));
        QVERIFY(waitToast(*sheet, QStringLiteral("脱退失敗: ")));
        QVERIFY(sheet->isVisible());
        QVERIFY(membershipOf(room));
        sheet->close();
    }

    // Managing (name, description, save, webhooks) is open to administrators and owners; deleting
    // is open to owners only.
    void settingsByRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("manages");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("member") << "member" << false << false;
        QTest::newRow("admin") << "admin" << true << false;
        QTest::newRow("owner") << "owner" << true << true;
    }
    void settingsByRole() {
        QFETCH(QString, role);
        QFETCH(bool, manages);
        QFETCH(bool, deletes);
        const qint64 room = m.groupWithAliceAs(role, uniqueName("settings"));
        auto screen = m.open(room, wide);
        QVERIFY(screen);
        auto* sheet = openSettings(*screen);
        QVERIFY(sheet);
        // A room without a stored level starts at "すべて"; the favourite is off.
        QVERIFY(shown<QPushButton>(*sheet, QStringLiteral("notifyChip_all"))->isChecked());
        // The chips and the favourite switch are read for every role, so they must be visible even
        // to a plain member.
        QVERIFY(!shown<QPushButton>(*sheet, QStringLiteral("notifyChip_none"))->isChecked());
        QVERIFY(!shown<QCheckBox>(*sheet, QStringLiteral("favoriteSwitch"))->isChecked());
        // Each managing control must be present exactly when `manages` says so.
        QCOMPARE(shown<QLineEdit>(*sheet, QStringLiteral("groupName")) != nullptr, manages);
        QCOMPARE(shown<QPlainTextEdit>(*sheet, QStringLiteral("groupDescription")) != nullptr,
                 manages);
        QCOMPARE(shown<QPushButton>(*sheet, QStringLiteral("groupSave")) != nullptr, manages);
        QCOMPARE(shown<WebhookSection>(*sheet) != nullptr, manages);
        QCOMPARE(shown<QPushButton>(*sheet, QStringLiteral("groupDelete")) != nullptr, deletes);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(test::waitUntil([&] { return !shown<GroupSettingsSheet>(*screen); }));
    }

    // Level and favourite apply at once and stay; when the server refuses, both go back.
    void levelAndFavorite() {
        const qint64 room = m.groupWithAliceAs(QStringLiteral("member"), uniqueName("level"));
        auto screen = m.open(room, wide);
        QVERIFY(screen);
        auto* sheet = openSettings(*screen);
        auto* mute = shown<QPushButton>(*sheet, QStringLiteral("notifyChip_none"));
        // The chip turns checked immediately, then stays disabled until the server answers.
        mute->click();
        QVERIFY(mute->isChecked()); // before the server answers
        QVERIFY(!mute->isEnabled());
        QVERIFY(test::waitUntil([&] { return mute->isEnabled(); }));
        QCOMPARE(sheet->notifyLevel(), QStringLiteral("none"));
        // The server's stored level is checked too, not only the sheet's state.
        QCOMPARE(membershipOf(room)->value(QStringLiteral("notify_level")).toString(),
                 QStringLiteral("none"));
        auto* favorite = shown<QCheckBox>(*sheet, QStringLiteral("favoriteSwitch"));
        favorite->click();
        QVERIFY(favorite->isChecked());
        QVERIFY(test::waitUntil([&] { return favorite->isEnabled(); }));
        QVERIFY(sheet->isFavorited());

        // bob deletes the group: every change is refused now.
        QCOMPARE(
            m.request("DELETE", QStringLiteral("/rooms/%1").arg(room), m.bobToken).status / 100, 2);
        // From here on the group is gone, so each change below is shown at once and then reverted.
        auto* mention = shown<QPushButton>(*sheet, QStringLiteral("notifyChip_mention"));
        mention->click();
        QVERIFY(mention->isChecked());
        QVERIFY(waitToast(*sheet, QStringLiteral("通知レベル変更失敗: ")));
        // The mute chip turning enabled again marks the refused request as finished. The earlier
        // level, none, is then checked again and mention is not.
        QVERIFY(test::waitUntil([&] { return mute->isEnabled(); }));
        QVERIFY(mute->isChecked());
        QVERIFY(!mention->isChecked());
        favorite->click();
        // The switch flips off at once. After the refusal it returns to on, the value the server
        // last accepted.
        QVERIFY(!favorite->isChecked());
        QVERIFY(waitToast(*sheet, QStringLiteral("お気に入り変更失敗: ")));
        QVERIFY(test::waitUntil([&] { return favorite->isEnabled(); }));
        QVERIFY(favorite->isChecked());
        sheet->close();
    }

    void save() {
        const qint64 room = m.groupWithAliceAs(QStringLiteral("admin"), uniqueName("save"));
        // Sets a known name and description through the API as bob, so the sheet opens with text
        // the test can compare.
        QCOMPARE(m.request("PATCH", QStringLiteral("/rooms/%1").arg(room), m.bobToken,
                           {{QStringLiteral("name"), QStringLiteral("前の名前")},
                            {QStringLiteral("description"), QStringLiteral("前の説明")}})
                         .status /
                     100,
                 2);
        auto screen = m.open(room, wide);
        QVERIFY(screen);
        auto* sheet = openSettings(*screen);
        auto* name = shown<QLineEdit>(*sheet, QStringLiteral("groupName"));
        auto* description = shown<QPlainTextEdit>(*sheet, QStringLiteral("groupDescription"));
        QCOMPARE(name->text(), QStringLiteral("前の名前"));
        QCOMPARE(description->toPlainText(), QStringLiteral("前の説明"));
        // The name field's own length cap equals the sheet's limit.
        QCOMPARE(name->maxLength(), GroupSettingsSheet::nameLimit);
        // 1200 characters are set from code, yet the field holds exactly descriptionLimit
        // characters. The cap applies even to programmatic text.
        description->setPlainText(QString(1200, QChar(u'x')));
        QCOMPARE(description->toPlainText().size(), GroupSettingsSheet::descriptionLimit);

        // Blanks only: nothing is sent.
        const QString patch =
            QStringLiteral("PATCH ") + m.path(QStringLiteral("/rooms/%1").arg(room));
        const int before = requests(patch);
        name->setText(QStringLiteral("   "));
        shown<QPushButton>(*sheet, QStringLiteral("groupSave"))->click();
        QVERIFY(waitToast(*sheet, QStringLiteral("グループ名は 必須です")));
        // The request count is unchanged: the blank name is rejected before any PATCH is sent.
        QCOMPARE(requests(patch), before);

        // An empty description clears it; the header shows the new name after the reload.
        name->setText(QStringLiteral("  新しい名前 "));
        // The name keeps its surrounding spaces here; the stored value below shows they are
        // trimmed before saving.
        description->clear();
        QPointer<GroupSettingsSheet> alive(sheet);
        shown<QPushButton>(*sheet, QStringLiteral("groupSave"))->click();
        // On success the sheet closes and may be deleted, hence the QPointer check.
        QVERIFY(test::waitUntil([&] { return !alive || !alive->isVisible(); }));
        QVERIFY(waitToast(*screen, QStringLiteral("グループ設定を 保存しました")));
        // The title appears with a "# " prefix, and only after the room detail reloads.
        QVERIFY(test::waitUntil([&] {
            return test::SignedInRoomFixture::titleOf(*screen) == QStringLiteral("# 新しい名前");
        }));
        const auto stored = membershipOf(room);
        QCOMPARE(stored->value(QStringLiteral("name")).toString(), QStringLiteral("新しい名前"));
        QVERIFY(stored->value(QStringLiteral("description")).toString().isEmpty());

        // A refused save keeps the typed text.
        sheet = openSettings(*screen);
        // The group is deleted only after the sheet has loaded its fields, so the form is filled
        // but the save is refused.
        QCOMPARE(
            m.request("DELETE", QStringLiteral("/rooms/%1").arg(room), m.bobToken).status / 100, 2);
        name = shown<QLineEdit>(*sheet, QStringLiteral("groupName"));
        name->setText(QStringLiteral("届かない名前"));
        shown<QPushButton>(*sheet, QStringLiteral("groupSave"))->click();
        QVERIFY(waitToast(*sheet, QStringLiteral("保存失敗: ")));
        QVERIFY(sheet->isVisible());
        // The typed name survives the refusal.
        QCOMPARE(name->text(), QStringLiteral("届かない名前"));
        sheet->close();
    }

    void deleteGroup() {
        const qint64 room = m.groupWithAliceAs(QStringLiteral("owner"), uniqueName("delete"));
        auto screen = m.open(room, wide);
        QVERIFY(screen);
        // Routes to the room first, so that after deletion the test can see navigation move to
        // /rooms.
        m.router->go(QStringLiteral("/rooms/%1").arg(room));
        auto* sheet = openSettings(*screen);
        shown<QPushButton>(*sheet, QStringLiteral("groupDelete"))->click();
        // Declining the confirmation leaves the room on the server.
        QVERIFY(answer(*sheet, false));
        QVERIFY(membershipOf(room));
        // Deleted meanwhile elsewhere: the failure names the owner's right.
        const qint64 other = m.groupWithAliceAs(QStringLiteral("owner"), uniqueName("gone"));
        // A second owned room is deleted through the API while its sheet is still open, so
        // pressing delete there gets the server's refusal.
        auto otherScreen = m.open(other, wide);
        auto* otherSheet = openSettings(*otherScreen);
        QCOMPARE(m.request("DELETE", QStringLiteral("/rooms/%1").arg(other), m.aliceToken).status /
                     100,
                 2);
        shown<QPushButton>(*otherSheet, QStringLiteral("groupDelete"))->click();
        QVERIFY(answer(*otherSheet, true));
        QVERIFY(waitToast(*otherSheet, QStringLiteral("削除失敗: ")));
        // The server's reason follows the prefix, in parentheses.
        QVERIFY(toastText(*otherSheet).endsWith(QStringLiteral(" ( オーナー権限が 必要です )")));
        QVERIFY(otherSheet->isVisible());
        otherSheet->close();

        QPointer<GroupSettingsSheet> alive(sheet);
        shown<QPushButton>(*sheet, QStringLiteral("groupDelete"))->click();
        QVERIFY(answer(*sheet, true));
        QVERIFY(test::waitUntil([&] { return !alive || !alive->isVisible(); }));
        // A successful deletion navigates away from the deleted room to the room list.
        QCOMPARE(m.router->location(), QStringLiteral("/rooms"));
        QVERIFY(waitToast(*screen, QStringLiteral("グループを 削除しました")));
        QVERIFY(!membershipOf(room));
    }

    void webhookRoundTrip() {
        // Uses the room made in initTestCase, before any group was deleted.
        const qint64 room = m_hookRoom;
        auto screen = m.open(room, wide);
        QVERIFY(screen);
        auto* sheet = openSettings(*screen);
        auto* section = sheet->webhooks();
        QVERIFY(section);
        // The empty-state note is only meaningful once the first load has finished.
        QVERIFY(test::waitUntil([&] { return !section->isLoading(); }));
        QCOMPARE(waitShown<QLabel>(*section, QStringLiteral("webhookNote"))->text(),
                 QStringLiteral("まだ Webhook は ありません。"));

        // A blank name does nothing.
        section->nameField()->setText(QStringLiteral("  "));
        shown<QPushButton>(*section, QStringLiteral("webhookCreate"))->click();
        // A blank name starts no creation.
        QVERIFY(!section->isCreating());

        // The surrounding spaces are trimmed: the dialog shows the name as "CI".
        section->nameField()->setText(QStringLiteral(" CI "));
        shown<QPushButton>(*section, QStringLiteral("webhookCreate"))->click();
        auto* dialog = waitShown<WebhookUrlDialog>(*section);
        QVERIFY(dialog);
        // The field is cleared as soon as creation starts. isCreating stays true while the address
        // dialog is open; closing it ends creation and the new hook is listed.
        QVERIFY(section->nameField()->text().isEmpty());
        QVERIFY(section->isCreating());
        const QString url = dialog->findChild<QLabel*>(QStringLiteral("webhookUrl"))->text();
        // The address points at the local server, so it can be posted to directly below.
        QVERIFY(url.startsWith(m.server.baseUrl().toString()));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("webhookUrlName"))->text(),
                 QStringLiteral("名前: CI"));
        dialog->findChild<QPushButton*>(QStringLiteral("webhookUrlCopy"))->click();
        // Copying puts the address on the clipboard and leaves the dialog open.
        QCOMPARE(QGuiApplication::clipboard()->text(), url);
        QVERIFY(waitToast(*dialog, QStringLiteral("URL を コピーしました")));
        QVERIFY(dialog->isVisible());
        dialog->findChild<QPushButton*>(QStringLiteral("webhookUrlClose"))->click();
        QVERIFY(test::waitUntil(
            [&] { return !section->isCreating() && section->webhooks().size() == 1; }));
        QCOMPARE(section->webhooks().first().name, QStringLiteral("CI"));
        QVERIFY(waitShown<QWidget>(*section, QStringLiteral("webhookRow")));

        // A post through the address appears live in the room.
        // (once the server has the room's channel subscribed: events before that are gone)
        const QString subscribed = QStringLiteral(" to ") + RealtimeChannels::room(room) + u'\n';
        // The leading " to " and the trailing newline pin the match at both ends of the log line,
        // so one channel name cannot match inside a longer one. Realtime events sent before the
        // subscription are lost.
        QVERIFY(test::waitUntil([&] { return m.server.log().contains(subscribed); }, 10s));
        // Only the path is kept, and it is posted to with no token: the address alone must
        // authorise the post.
        const QString hookPath = QUrl(url).path();
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("text"), QStringLiteral("ビルド成功")}})
                .toJson();
        QCOMPARE(m.server.requestRaw("POST", hookPath, {}, body, "application/json").status / 100,
                 2);
        // The body is optional on a message, so an absent body compares as empty.
        QVERIFY(test::waitUntil(
            [&] {
                const auto& messages = screen->model()->messages();
                return std::any_of(
                    messages.begin(), messages.end(), [](const ChatMessage& message) {
                        return message.body.value_or(QString()) == QStringLiteral("ビルド成功");
                    });
            },
            10s));

        // Deleting asks first; afterwards the address is refused.
        waitShown<QToolButton>(*section, QStringLiteral("webhookDelete"))->click();
        // Declining keeps the hook in the list.
        QVERIFY(answer(*section, false));
        QCOMPARE(section->webhooks().size(), 1);
        // The spy is armed before confirming, because a confirmed deletion reloads the list and
        // emits `loaded`.
        QSignalSpy loaded(section, &WebhookSection::loaded);
        shown<QToolButton>(*section, QStringLiteral("webhookDelete"))->click();
        QVERIFY(answer(*section, true));
        QVERIFY(loaded.wait(5000));
        QVERIFY(section->webhooks().isEmpty());
        // After deletion the server refuses the address with a 4xx status.
        QCOMPARE(m.server.requestRaw("POST", hookPath, {}, body, "application/json").status / 100,
                 4);

        // Failures: deletion, the list and creation say why; the typed name stays. A webhook
        // removed elsewhere meanwhile cannot be deleted here.
        const auto created =
            m.request("POST", QStringLiteral("/rooms/%1/webhooks").arg(room), m.aliceToken,
                      {{QStringLiteral("name"), QStringLiteral("後で")}});
        // A second hook is created and then deleted through the API. The section's copy of it goes
        // stale, and removing it must fail.
        QCOMPARE(created.status / 100, 2);
        const Webhook orphan =
            Webhook::fromJson(created.json()[QStringLiteral("webhook")].toObject());
        QCOMPARE(m.request("DELETE", QStringLiteral("/webhooks/%1").arg(orphan.id), m.aliceToken)
                         .status /
                     100,
                 2);
        // remove opens the confirmation first; what it returns is awaited only after the dialog
        // has been answered.
        auto removal = section->remove(orphan);
        QVERIFY(answer(*section, true));
        test::await(std::move(removal));
        QVERIFY(waitToast(*section, QStringLiteral("削除失敗: ")));
        QCOMPARE(
            m.request("DELETE", QStringLiteral("/rooms/%1").arg(room), m.bobToken).status / 100, 2);
        // With the room deleted as bob, the reload fails and the note shows the reason instead of
        // the list.
        test::await(section->load());
        QVERIFY(waitShown<QLabel>(*section, QStringLiteral("webhookNote"))
                    ->text()
                    .startsWith(QStringLiteral("取得失敗: ")));
        section->nameField()->setText(QStringLiteral("遅すぎた"));
        shown<QPushButton>(*section, QStringLiteral("webhookCreate"))->click();
        QVERIFY(waitToast(*section, QStringLiteral("作成失敗: ")));
        QVERIFY(test::waitUntil([&] { return !section->isCreating(); }));
        // A refused creation keeps the typed name in the field.
        QCOMPARE(section->nameField()->text(), QStringLiteral("遅すぎた"));
        sheet->close();
    }
};

// QTEST_MAIN creates the application object the widgets need. The .moc include supplies the
// meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestChatRoomSheets)
#include "test_chat_room_sheets.moc"
