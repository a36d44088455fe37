// The task list against the local server: the status filter, ticking a task under "未完了"
// (it leaves) and under "全て" (it stays, struck through), overdue due times in red only while
// open, and the create dialog: blank titles and details, the 200-character title, the due
// row and its picker's date range, and a created task appearing in the list.
#include "container/provider_container.h"
#include "routing/router_provider.h"
#include "screens/pins/tool_page.h"
#include "screens/tasks/due_picker_dialog.h"
#include "screens/tasks/task_create_dialog.h"
#include "screens/tasks/task_list_screen.h"
#include "screens/tasks/task_tile.h"
#include "signed_in_session.h"
#include "wait.h"

#include <QCalendarWidget>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

constexpr auto bound = 15s;

} // namespace

class TestTaskListScreen : public QObject {
    Q_OBJECT

    test::SignedInSession m_session;
    QString m_alice;
    qint64 m_room = 0;

    qint64 createTask(const QString& title, std::optional<QDateTime> due) {
        QJsonObject body{{QStringLiteral("title"), title}};
        if (due)
            body.insert(QStringLiteral("due_at"), due->toUTC().toString(Qt::ISODate));
        return m_session.server()
            .request("POST", m_session.path(QStringLiteral("/rooms/%1/tasks").arg(m_room)), m_alice,
                     body)
            .json()[QStringLiteral("task")][QStringLiteral("id")]
            .toInteger();
    }

    QJsonArray serverTasks() {
        return m_session.server()
            .request("GET",
                     m_session.path(QStringLiteral("/rooms/%1/tasks?status=all").arg(m_room)),
                     m_alice)
            .json()[QStringLiteral("tasks")]
            .toArray();
    }

    static TaskTile* tileOf(TaskListScreen& screen, qint64 id) {
        for (TaskTile* tile : screen.tiles()) {
            if (tile->task().id == id)
                return tile;
        }
        return nullptr;
    }

    std::unique_ptr<TaskListScreen> openScreen() {
        auto screen = std::make_unique<TaskListScreen>(
            m_session.container(), &m_session.container().read(routerProvider), m_room);
        screen->resize(800, 600);
        screen->show();
        return screen;
    }

    static bool settled(TaskListScreen& screen) {
        return test::waitUntil([&] { return !screen.page()->isLoadingShown(); }, bound);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_session.start(), qPrintable(m_session.errorText()));
        m_alice = m_session.tokenOf(QStringLiteral("alice@velmio.test"));
        const auto reply =
            m_session.server().request("POST", m_session.path(QStringLiteral("/rooms")), m_alice,
                                       {{QStringLiteral("name"), QStringLiteral("タスク確認")},
                                        {QStringLiteral("member_user_ids"), QJsonArray{}}});
        m_room = reply.json()[QStringLiteral("room")][QStringLiteral("id")].toInteger();
        QVERIFY2(m_room > 0, reply.body.constData());
    }

    void emptyList() {
        auto screen = openScreen();
        QVERIFY(settled(*screen));
        QCOMPARE(screen->page()->bodyText(), QStringLiteral("タスクはありません"));
    }

    void tickingAndOverdue() {
        const qint64 late =
            createTask(QStringLiteral("請求書を送る"), QDateTime::currentDateTime().addDays(-1));
        const qint64 later =
            createTask(QStringLiteral("議事録"), QDateTime::currentDateTime().addDays(2));
        auto screen = openScreen();
        QVERIFY(settled(*screen));
        QVERIFY(test::waitUntil([&] { return tileOf(*screen, later) != nullptr; }, bound));
        TaskTile* lateTile = tileOf(*screen, late);
        QVERIFY(lateTile);
        QCOMPARE(lateTile->dueLabel()->property("overdue").toBool(), true);
        QCOMPARE(tileOf(*screen, later)->dueLabel()->property("overdue").toBool(), false);

        // Under "未完了" a ticked task leaves the list after the refetch.
        lateTile->statusButton()->click();
        QVERIFY(test::waitUntil([&] { return tileOf(*screen, late) == nullptr; }, bound));
        QVERIFY(tileOf(*screen, later));

        // Under "全て" it is there, struck through, its past due time no longer red.
        screen->findChild<QPushButton*>(QStringLiteral("taskFilter-all"))->click();
        QCOMPARE(screen->status(), QStringLiteral("all"));
        QVERIFY(test::waitUntil([&] { return tileOf(*screen, late) != nullptr; }, bound));
        lateTile = tileOf(*screen, late);
        QVERIFY(lateTile->titleLabel()->font().strikeOut());
        QCOMPARE(lateTile->dueLabel()->property("overdue").toBool(), false);

        // Opening it again under "全て" keeps it listed, no longer struck through.
        lateTile->statusButton()->click();
        QVERIFY(test::waitUntil(
            [&] {
                TaskTile* tile = tileOf(*screen, late);
                return tile && !tile->task().isDone();
            },
            bound));
        QVERIFY(!tileOf(*screen, late)->titleLabel()->font().strikeOut());
        QCOMPARE(tileOf(*screen, late)->dueLabel()->property("overdue").toBool(), true);

        // "完了" shows only done tasks.
        screen->findChild<QPushButton*>(QStringLiteral("taskFilter-done"))->click();
        QVERIFY(settled(*screen));
        QVERIFY(test::waitUntil([&] { return tileOf(*screen, later) == nullptr; }, bound));
    }

    void createDialog() {
        auto screen = openScreen();
        QVERIFY(settled(*screen));
        TaskCreateDialog* dialog = screen->openCreateDialog();
        const qsizetype before = serverTasks().size();

        // A title of blanks only sends nothing.
        dialog->titleField()->setText(QStringLiteral("   "));
        test::await(dialog->submit());
        QCOMPARE(serverTasks().size(), before);
        QVERIFY(dialog->isVisible());

        // The title stops at 200 characters.
        dialog->titleField()->clear();
        QTest::keyClicks(dialog->titleField(), QString(201, QLatin1Char('x')));
        QCOMPARE(int(dialog->titleField()->text().size()), 200);

        // The due row: none, a time, cleared again.
        QCOMPARE(dialog->dueButton()->text(), QStringLiteral("期限なし"));
        QVERIFY(dialog->clearDueButton()->isHidden());
        const QDateTime due(QDate(2027, 3, 4), QTime(9, 5));
        dialog->setDue(due);
        QCOMPARE(dialog->dueButton()->text(), QStringLiteral("2027/03/04 09:05"));
        QVERIFY(!dialog->clearDueButton()->isHidden());
        dialog->clearDueButton()->click();
        QCOMPARE(dialog->dueButton()->text(), QStringLiteral("期限なし"));
        QVERIFY(!dialog->due());

        // A detail of blanks is sent as no detail; the new task shows in the list.
        dialog->titleField()->setText(QStringLiteral("  資料を準備  "));
        dialog->detailField()->setPlainText(QStringLiteral("  \n  "));
        dialog->setDue(due);
        QPointer<TaskCreateDialog> guard(dialog);
        test::await(dialog->submit());
        QVERIFY(test::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }, bound));
        QJsonObject created;
        for (const auto& task : serverTasks()) {
            if (task[QStringLiteral("title")].toString() == QStringLiteral("資料を準備"))
                created = task.toObject();
        }
        QVERIFY(!created.isEmpty());
        QVERIFY(created.value(QStringLiteral("body")).toString().isEmpty());
        QVERIFY(!created.value(QStringLiteral("due_at")).isNull());
        const qint64 id = created.value(QStringLiteral("id")).toInteger();
        QVERIFY(test::waitUntil([&] { return tileOf(*screen, id) != nullptr; }, bound));
    }

    void dueDateRange() {
        const QDateTime now(QDate(2026, 12, 15), QTime(10, 0));
        DuePickerDialog picker(nullptr, now);
        QCOMPARE(picker.calendar()->minimumDate(), QDate(2026, 12, 14));
        QCOMPARE(picker.calendar()->maximumDate(), QDate(2026, 12, 15).addDays(1825));
        QCOMPARE(picker.calendar()->selectedDate(), now.date());
        // A date before yesterday cannot be chosen: yesterday is as far back as it goes.
        picker.calendar()->setSelectedDate(QDate(2026, 12, 1));
        QCOMPARE(picker.calendar()->selectedDate(), QDate(2026, 12, 14));
        picker.calendar()->setSelectedDate(QDate(2040, 1, 1));
        QCOMPARE(picker.calendar()->selectedDate(), QDate(2026, 12, 15).addDays(1825));
        QCOMPARE(picker.chosen().time().second(), 0);
    }
};

QTEST_MAIN(TestTaskListScreen)
#include "test_task_list_screen.moc"
