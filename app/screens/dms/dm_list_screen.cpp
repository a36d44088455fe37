/*
 * Feeds the DM list page from two watched providers, the DM list and the online users. Rows are
 * rebuilt when either changes, once a minute so relative times move on, and once at construction.
 * The page's signals go back out: add opens the start-DM picker, opening routes to the room, and
 * refresh invalidates the DM list. The constructor also invalidates it on the next event-loop
 * turn, so the list is fetched afresh each time the screen is created.
 */
#include "screens/dms/dm_list_screen.h"

#include "container/provider_container.h"
#include "models/room.h"
#include "providers/realtime_providers.h"
#include "providers/tenant_data_providers.h"
#include "routing/app_router.h"
#include "screens/dms/start_dm_sheet.h"
#include "screens/rooms/conversation_list_page.h"
#include "screens/rooms/relative_time.h"

#include <QTimer>

namespace velmio {

namespace {

constexpr auto labelRefresh = std::chrono::minutes(1);

ConversationListPage* makePage() {
    return new ConversationListPage({QStringLiteral("ダイレクトメッセージ"),
                                     QStringLiteral("DMがありません"), QStringLiteral("DMを開始"),
                                     QStringLiteral("DM開始"), false});
}

// Prefers a non-blank excerpt. Otherwise a group DM shows its member count, partners plus the user
// (two partners give 3), and a one-to-one DM a generic label. A room with neither gives an empty
// subtitle.
QString subtitleFor(const Room& dm) {
    if (dm.lastMessageExcerpt && !dm.lastMessageExcerpt->trimmed().isEmpty())
        return *dm.lastMessageExcerpt;
    if (dm.isGroupDm())
        return QString::number(dm.partners.size() + 1) + QStringLiteral("人のグループDM");
    if (dm.partner)
        return QStringLiteral("DM");
    return {};
}

} // namespace

// Defined here so the header can declare it without the provider types.
struct DmListScreen::Sources {
    Watched<decltype(dmListProvider)::EntryType> dms;
    Watched<decltype(onlineUsersProvider)::EntryType> online;
};

DmListScreen::DmListScreen(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : ListScreenFrame(QStringLiteral("左のサイドバーから DM を選んでください"), makePage(), parent)
    , m_container(container)
    , m_router(router) {
    setObjectName(QStringLiteral("DmListScreen"));
    m_sources.reset(
        new Sources{container.watch(dmListProvider), container.watch(onlineUsersProvider)});
    m_sources->dms.onChange(this, [this] { render(); });
    m_sources->online.onChange(this, [this] { render(); });
    connect(page(), &ConversationListPage::addRequested, this,
            [this] { StartDmSheet::show(m_container, m_router, this); });
    connect(page(), &ConversationListPage::opened, this, [this](qint64 id) {
        if (m_router)
            m_router->go(QStringLiteral("/rooms/") + QString::number(id));
    });
    connect(page(), &ConversationListPage::refreshRequested, this,
            [this] { m_container.invalidate(dmListProvider); });
    auto* ticker = new QTimer(this);
    ticker->start(labelRefresh);
    connect(ticker, &QTimer::timeout, this, &DmListScreen::render);
    // A zero timer defers the refetch until the event loop runs, after the render() below has
    // shown what is already cached.
    QTimer::singleShot(0, this, [this] { m_container.invalidate(dmListProvider); });
    render();
}

DmListScreen::~DmListScreen() = default;

ConversationRowData DmListScreen::rowFor(const Room& dm, const QSet<qint64>& online,
                                         const QDateTime& now) {
    ConversationRowData row;
    row.roomId = dm.id;
    row.name = dm.displayName();
    row.avatar.name = row.name;
    row.avatar.size = 36;
    // Only a one-to-one DM has a face and a presence; a group DM has neither.
    if (dm.partner && !dm.isGroupDm()) {
        row.avatar.avatarUrl = dm.partner->avatarUrl.value_or(QString());
        row.avatar.online = online.contains(dm.partner->id);
    }
    row.timeText = relativeTimeLabel(dm.lastMessageAt, now);
    row.subtitle = subtitleFor(dm);
    row.unreadCount = dm.unreadCount;
    row.showBadge = dm.unreadCount > 0; // whatever the notify level
    return row;
}

void DmListScreen::render() {
    const auto& value = m_sources->dms.value();
    // value.value() is dereferenced below, so showsRows must accept the state before any row is
    // built.
    if (!showsRows(value))
        return;
    const QSet<qint64> online = m_sources->online.value().valueOr({});
    // One timestamp for the whole pass, so every row's relative time is measured from the same
    // moment.
    const QDateTime now = QDateTime::currentDateTime();
    QList<ConversationRowData> rows;
    for (const auto& dm : *value.value())
        rows.append(rowFor(dm, online, now));
    page()->showRows(rows, value.isLoading());
}

} // namespace velmio
