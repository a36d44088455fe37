// Messages of the outbox show at the foot of their room as the user's own, with their state
// spoken and drawn under them: waiting, or refused with the server's reason. A refused one
// offers only a retry and a discard (from the row's menu as from its action bar); a discard
// takes the row away and the message out of the store.
#include "container/provider_container.h"
#include "providers/outbox_providers.h"
#include "providers/store_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/timeline/action_bar_layout.h"
#include "screens/chat/timeline/timeline_view.h"
#include "services/store/local_store.h"
#include "signed_in_session.h"
#include "wait.h"

#include <QAccessible>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

class TestOutboxRows : public QObject {
    Q_OBJECT

    QTemporaryDir m_stores;
    test::SignedInSession m_session{
        {.realtime = false, .overrides = [this](ProviderContainer& container) {
             container.overrideWith(localStoreProvider, [this](ProviderContainer&) {
                 return std::make_unique<LocalStore>(m_stores.path());
             });
         }}};

    static QStringList menuLabels(QMenu* menu) {
        QStringList labels;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                labels << action->text();
        }
        return labels;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_session.start(), qPrintable(m_session.errorText())); }
    void cleanupTestCase() { m_session.stop(); }

    void waitingAndRefusedMessagesShowTheirState() {
        const qint64 room = m_session.roomNamed(QStringLiteral("全体"));
        const StoreKey key{m_session.selfId(), m_session.tenant()};
        auto& outbox = m_session.container().read(outboxProvider);
        // Entries as an earlier run left them; none goes out here (nothing delivers).
        const OutboxEntry waiting = outbox.add(key, room, QStringLiteral("待っている"), {});
        const OutboxEntry refused = outbox.add(key, room, QStringLiteral("断られた"), {});
        outbox.markRefused(key, refused.localId, QStringLiteral("HTTP 403"));

        ChatScreen screen(m_session.container(), nullptr, room, std::nullopt);
        screen.resize(800, 600);
        screen.show();
        TimelineView* view = screen.timeline();
        QVERIFY(test::waitUntil([&] { return !screen.model()->isLoading(); }, 15s));
        const int waitingRow = view->indexOf(QStringLiteral("o%1").arg(waiting.localId));
        const int refusedRow = view->indexOf(QStringLiteral("o%1").arg(refused.localId));
        QVERIFY(waitingRow >= 0 && refusedRow == waitingRow + 1);
        QCOMPARE(refusedRow, view->rowCount() - 1); // at the foot, in writing order
        QCOMPARE(view->rowAt(waitingRow).statusLine(), QStringLiteral("送信待ち"));
        QCOMPARE(view->rowAt(refusedRow).statusLine(),
                 QStringLiteral("送信できませんでした: HTTP 403"));
        QVERIFY(view->rowAt(refusedRow).permissions.mine);

        // The reader hears the state with the message.
        QAccessibleInterface* timeline = QAccessible::queryAccessibleInterface(view);
        QVERIFY(timeline);
        bool spoken = false;
        for (int i = 0; i < timeline->childCount(); ++i) {
            const QString name = timeline->child(i)->text(QAccessible::Name);
            spoken = spoken || (name.contains(QStringLiteral("断られた")) &&
                                name.contains(QStringLiteral("送信できませんでした")));
        }
        QVERIFY(spoken);

        using Action = ActionBarLayout::Action;
        QCOMPARE(ActionBarLayout::visibleActions(view->rowAt(waitingRow)),
                 QList<Action>{Action::Discard});
        QCOMPARE(ActionBarLayout::visibleActions(view->rowAt(refusedRow)),
                 (QList<Action>{Action::Retry, Action::Discard}));

        view->showRowMenu(refusedRow);
        auto* menu = view->findChild<QMenu*>(QStringLiteral("timelineRowMenu"));
        QVERIFY(menu);
        const QStringList labels = menuLabels(menu);
        QVERIFY(labels.contains(QStringLiteral("再送信")));
        QVERIFY(!labels.contains(QStringLiteral("リアクション")));
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("送信を取り消す"))
                action->trigger();
        }
        menu->close();
        QVERIFY(test::waitUntil(
            [&] { return view->indexOf(QStringLiteral("o%1").arg(refused.localId)) < 0; }, 5s));
        QCOMPARE(outbox.entries(key).size(), 1);
        QCOMPARE(m_session.container().read(localStoreProvider).outbox(key).size(), 1);
        outbox.remove(key, waiting.localId);
        QVERIFY(test::waitUntil(
            [&] { return view->indexOf(QStringLiteral("o%1").arg(waiting.localId)) < 0; }, 5s));
    }
};

QTEST_MAIN(TestOutboxRows)
#include "test_outbox_rows.moc"
