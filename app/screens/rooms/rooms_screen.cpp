/*
 * Builds the group-room list screen: it watches the rooms provider, turns each group room into a
 * row and hands the rows to its conversation list page. render runs on every provider change, once
 * a minute from a timer, and once at construction; each run reads the clock afresh, so the
 * relative time labels keep up. The page's signals become router locations or a refresh of the
 * rooms provider. A zero-delay timer invalidates both the rooms and DM providers right after
 * construction, so both lists are fetched again.
 */
#include "screens/rooms/rooms_screen.h"

#include "container/provider_container.h"
#include "models/room.h"
#include "providers/tenant_data_providers.h"
#include "routing/app_router.h"
#include "screens/rooms/conversation_list_page.h"
#include "screens/rooms/relative_time.h"
#include "theme/app_theme.h"

#include <QTimer>

namespace velmio {

namespace {

// Time labels age while the screen stays open.
constexpr auto labelRefresh = std::chrono::minutes(1);

ConversationListPage* makePage() {
    return new ConversationListPage(
        {QStringLiteral("グループチャット"), QStringLiteral("グループチャットがありません"),
         QStringLiteral("グループ作成"), QStringLiteral("グループ作成"), true});
}

} // namespace

// Holds the watch subscription for as long as the screen lives; its change callback is what drives
// render.
struct RoomsScreen::Sources {
    Watched<decltype(roomsProvider)::EntryType> rooms;
};

RoomsScreen::RoomsScreen(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : ListScreenFrame({}, makePage(), parent)
    , m_container(container)
    , m_router(router) {
    setObjectName(QStringLiteral("RoomsScreen"));
    m_sources.reset(new Sources{container.watch(roomsProvider)});
    m_sources->rooms.onChange(this, [this] { render(); });
    // m_router is a QPointer and is checked at call time, so once the router is destroyed,
    // navigation does nothing.
    auto go = [this](const QString& location) {
        if (m_router)
            m_router->go(location);
    };
    connect(page(), &ConversationListPage::addRequested, this,
            [go] { go(QStringLiteral("/rooms/new")); });
    connect(page(), &ConversationListPage::opened, this,
            [go](qint64 id) { go(QStringLiteral("/rooms/") + QString::number(id)); });
    connect(page(), &ConversationListPage::refreshRequested, this,
            [this] { m_container.invalidate(roomsProvider); });
    auto* ticker = new QTimer(this);
    ticker->start(labelRefresh);
    connect(ticker, &QTimer::timeout, this, &RoomsScreen::render);
    // Both lists are fetched afresh each time the screen is shown.
    QTimer::singleShot(0, this, [this] {
        m_container.invalidate(roomsProvider);
        m_container.invalidate(dmListProvider);
    });
    render();
}

RoomsScreen::~RoomsScreen() = default;

// Keeps only rooms whose type is exactly "group", in input order; every other type is dropped.
QList<Room> RoomsScreen::groupRooms(const QList<Room>& rooms) {
    QList<Room> groups;
    for (const auto& room : rooms)
        if (room.type == QLatin1String("group"))
            groups.append(room);
    return groups;
}

ConversationRowData RoomsScreen::rowFor(const Room& room, const QDateTime& now) {
    const AppTheme& theme = appTheme();
    ConversationRowData row;
    row.roomId = room.id;
    row.name = room.displayName();
    row.avatar.name = row.name;
    row.avatar.size = 32;
    row.avatar.initialOverride = QStringLiteral("#");
    row.avatar.background = theme.logoBackground;
    row.favourite = room.isFavorite();
    row.muted = room.isMuted();
    // None when the room has no last message, so the row shows no time.
    row.timeText = relativeTimeLabel(room.lastMessageAt, now);
    row.unreadCount = room.unreadCount;
    // A muted room keeps its emphasis but not the count.
    row.showBadge = room.unreadCount > 0 && !room.isMuted();
    return row;
}

void RoomsScreen::render() {
    const auto& value = m_sources->rooms.value();
    if (!showsRows(value))
        return;
    // One clock reading for all rows, so every label in a pass is measured from the same instant.
    const QDateTime now = QDateTime::currentDateTime();
    QList<ConversationRowData> rows;
    // Reached only after showsRows accepted the value, which is what allows value.value() to be
    // dereferenced here.
    for (const auto& room : groupRooms(*value.value()))
        rows.append(rowFor(room, now));
    page()->showRows(rows, value.isLoading());
}

} // namespace velmio
