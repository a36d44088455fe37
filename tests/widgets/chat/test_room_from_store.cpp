// A room opened a second time paints its stored page at once, before the server answers, and
// the server's first page then joins it by id: a message posted meanwhile arrives once and in
// order, one deleted meanwhile goes, and the store holds the merged page afterwards; the lists
// the server gave are kept for the next start.
#include "container/provider_container.h"
#include "providers/store_providers.h"
#include "providers/tenant_data_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/timeline/timeline_view.h"
#include "services/store/local_store.h"
#include "signed_in_session.h"
#include "wait.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

class TestRoomFromStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_stores;
    test::SignedInSession m_session{
        {.realtime = false, .overrides = [this](ProviderContainer& container) {
             container.overrideWith(localStoreProvider, [this](ProviderContainer&) {
                 return std::make_unique<LocalStore>(m_stores.path());
             });
         }}};

    std::unique_ptr<ChatScreen> open(qint64 roomId) {
        auto screen =
            std::make_unique<ChatScreen>(m_session.container(), nullptr, roomId, std::nullopt);
        screen->resize(800, 600);
        screen->show();
        return screen;
    }

    static QList<qint64> idsOf(const ChatRoomModel& model) {
        QList<qint64> ids;
        for (const auto& message : model.messages())
            ids << message.id;
        return ids;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_session.start(), qPrintable(m_session.errorText())); }
    void cleanupTestCase() { m_session.stop(); }

    void aStoredRoomPaintsAtOnceThenJoinsTheServersPage() {
        const qint64 room = m_session.roomNamed(QStringLiteral("全体"));
        const QString bob = m_session.tokenOf(QStringLiteral("bob@velmio.test"));
        const StoreKey key{m_session.selfId(), m_session.tenant()};
        const auto post = [&](const QString& text) {
            const auto reply = m_session.server().request(
                "POST", m_session.path(QStringLiteral("/rooms/%1/messages").arg(room)), bob,
                {{QStringLiteral("body"), text}});
            return reply.status == 201
                       ? reply.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger()
                       : 0;
        };
        const qint64 gone = post(QStringLiteral("あとで消します"));
        QVERIFY(gone > 0);
        QList<qint64> first;
        {
            auto screen = open(room);
            QVERIFY(test::waitUntil([&] { return !screen->model()->isLoading(); }, 15s));
            QVERIFY(!screen->model()->isShowingStored());
            first = idsOf(*screen->model());
        } // closing writes the page
        QVERIFY(first.contains(gone));
        auto& store = m_session.container().read(localStoreProvider);
        QCOMPARE(store.page(key, room)->messages.size(), first.size());

        // Meanwhile one message is deleted and another posted.
        QVERIFY(
            m_session.server()
                .request("DELETE", m_session.path(QStringLiteral("/messages/%1").arg(gone)), bob)
                .status < 300);
        const qint64 added = post(QStringLiteral("留守の間に"));
        QVERIFY(added > 0);

        // Painted from the store in the constructor, before any answer.
        auto screen = open(room);
        ChatRoomModel& model = *screen->model();
        QVERIFY(model.isShowingStored());
        QVERIFY(!model.isLoading());
        QCOMPARE(idsOf(model), first);
        QVERIFY(screen->timeline()->rowCount() >= first.size());

        QVERIFY(test::waitUntil([&] { return !model.isShowingStored(); }, 15s));
        const QList<qint64> merged = idsOf(model);
        QCOMPARE(merged.count(added), 1);
        QCOMPARE(merged.last(), added);
        QVERIFY(!merged.contains(gone));
        QVERIFY(std::is_sorted(merged.cbegin(), merged.cend()));
        screen.reset();
        QCOMPARE(store.page(key, room)->messages.last().id, added);

        // The lists as the server gave them are kept for the next start.
        auto rooms = m_session.container().watch(roomsProvider);
        QVERIFY(test::waitUntil([&] { return !rooms.value().isLoading(); }, 15s));
        QCOMPARE(store.list(key, LocalStore::List::Rooms)->size(), rooms.value().value()->size());
    }
};

QTEST_MAIN(TestRoomFromStore)
#include "test_room_from_store.moc"
