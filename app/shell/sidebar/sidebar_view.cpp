/*
 * The whole sidebar: a header with the logo, tenant tile, search and shortcut help; a scrolling
 * list of group and DM sections with two links; then the user tile and a version footer. setState
 * is the single entry point: it stores the state and pushes it into every child, passing the
 * groups to the two reorderable lists and rebuilding the DM rows through syncRoomRows. Clicks
 * leave as navigate paths or as dedicated signals. applyTabOrder rebuilds the focus chain and the
 * arrow-key rows after every change to the row lists.
 */
#include "shell/sidebar/sidebar_view.h"

#include "routing/route_match.h"
#include "shell/sidebar/group_list_reorderable.h"
#include "shell/sidebar/sidebar_link_row.h"
#include "shell/sidebar/sidebar_room_row.h"
#include "shell/sidebar/sidebar_row_sync.h"
#include "shell/sidebar/sidebar_rules.h"
#include "shell/sidebar/sidebar_tenant_tile.h"
#include "shell/sidebar/sidebar_user_tile.h"
#include "theme/theme_notifier.h"
#include "widgets/focus_when_shown.h"
#include "widgets/icon_button.h"
#include "widgets/product_logo.h"
#include "widgets/roving_focus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmio {

namespace {

// Builds a 2 px busy bar with a spoken name, used above both sections.
QProgressBar* loadingRow(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("loadingRow"));
    // A range of 0 to 0 makes the bar run as a busy indicator with no progress value.
    bar->setRange(0, 0);
    bar->setFixedHeight(2);
    bar->setTextVisible(false);
    bar->setAccessibleName(QStringLiteral("読み込み中"));
    return bar;
}

} // namespace

SidebarView::SidebarView(QWidget* parent)
    : QWidget(parent)
    , m_tenantTile(new SidebarTenantTile(this))
    , m_groupLoading(loadingRow(this))
    , m_favourites(new GroupListReorderable(this))
    , m_others(new GroupListReorderable(this))
    , m_dmLoading(loadingRow(this))
    , m_dmRows(new QWidget(this))
    , m_settingsLink(new SidebarLinkRow(VectorIcon::Bell, QStringLiteral("通知設定"), this))
    , m_versionLink(new SidebarLinkRow(VectorIcon::Update, QStringLiteral("バージョン確認"), this))
    , m_userTile(new SidebarUserTile(this))
    , m_versionFooter(new QLabel(this))
    , m_groupKeys(new RovingFocus(this))
    , m_dmKeys(new RovingFocus(this)) {
    setObjectName(QStringLiteral("Sidebar"));
    setFixedWidth(width);
    setAttribute(Qt::WA_StyledBackground);
    followTheme(this, [this] { setStyleSheet(appTheme().sidebarStyleSheet()); });
    m_settingsLink->setObjectName(QStringLiteral("settingsLink"));
    m_versionLink->setObjectName(QStringLiteral("versionLink"));
    m_favourites->setObjectName(QStringLiteral("favouriteGroups"));
    m_others->setObjectName(QStringLiteral("otherGroups"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    // The list takes the stretch, so the header, the user tile and the footer keep their size
    // hints.
    layout->addWidget(buildList(), 1);
    layout->addWidget(m_userTile);
    m_versionFooter->setObjectName(QStringLiteral("versionFooter"));
    m_versionFooter->setFont(appTheme().font(TextRole::Micro));
    m_versionFooter->setProperty("tone", QStringLiteral("dim"));
    m_versionFooter->setContentsMargins(14, 0, 14, 6);
    m_versionFooter->setMinimumHeight(16);
    layout->addWidget(m_versionFooter);

    connect(m_tenantTile, &SidebarTenantTile::clicked, this,
            [this] { Q_EMIT navigate(QStringLiteral("/tenants")); });
    connect(m_settingsLink, &SidebarLinkRow::clicked, this,
            [this] { Q_EMIT navigate(QStringLiteral("/settings")); });
    connect(m_versionLink, &SidebarLinkRow::clicked, this,
            [this] { Q_EMIT navigate(QStringLiteral("/version")); });
    connect(m_userTile, &SidebarUserTile::logoutRequested, this, &SidebarView::logoutRequested);
    // Both group lists share the same handlers, so a drag in either one reaches reorderRequested,
    // and any rebuild of their rows refreshes the tab order.
    for (auto* list : {m_favourites, m_others}) {
        connect(list, &GroupListReorderable::reordered, this, &SidebarView::reorderRequested);
        connect(list, &GroupListReorderable::rowsRebuilt, this, &SidebarView::applyTabOrder);
        connect(list, &GroupListReorderable::roomClicked, this, [this](qint64 id) {
            Q_EMIT navigate(QStringLiteral("/rooms/") + QString::number(id));
        });
    }
    // An empty state puts every child into its starting form: both loading bars visible, both
    // group lists hidden, and the placeholder tenant and user.
    setState({});
}

QWidget* SidebarView::buildHeader() {
    const AppTheme& theme = appTheme();
    auto* header = new QWidget(this);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 14, 0, 6);
    layout->setSpacing(4);
    auto* logo = new ProductLogo(24, header);
    logo->setObjectName(QStringLiteral("sidebarLogo"));
    logo->setContentsMargins(14, 0, 14, 0);
    layout->addWidget(logo);
    layout->addWidget(m_tenantTile);
    auto* search = new QPushButton(QStringLiteral("メッセージを検索..."), header);
    search->setObjectName(QStringLiteral("searchInput"));
    search->setAccessibleName(QStringLiteral("メッセージを検索"));
    search->setIcon(vectorIcon(VectorIcon::Search, theme.sidebar.secondaryText, theme.iconSize));
    search->setFont(theme.font(TextRole::Label));
    search->setCursor(Qt::PointingHandCursor);
    search->setAutoDefault(true); // Enter opens the search like Space does
    connect(search, &QPushButton::clicked, this,
            [this] { Q_EMIT navigate(QStringLiteral("/search")); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->addWidget(search, 1);
    auto* help = new QPushButton(QStringLiteral("?"), header);
    help->setObjectName(QStringLiteral("shortcutHelpButton"));
    help->setAccessibleName(QStringLiteral("キーボードショートカット"));
    help->setToolTip(QStringLiteral("キーボードショートカット (Ctrl+/)"));
    help->setFont(theme.font(TextRole::Label));
    help->setAutoDefault(true);
    help->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(help, &QPushButton::clicked, this, &SidebarView::shortcutHelpRequested);
    searchRow->addWidget(help);
    // Kept for applyTabOrder, which chains the header buttons before the lists.
    m_shortcutHelp = help;
    layout->addLayout(searchRow);
    m_search = search;
    return header;
}

QWidget* SidebarView::sectionHeader(const QString& title, const QString& objectName,
                                    QWidget* action) {
    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(14, 4, 8, 4);
    auto* label = new QLabel(title, row);
    label->setObjectName(objectName);
    label->setFont(appTheme().font(TextRole::Caption, QFont::Bold));
    label->setProperty("tone", QStringLiteral("secondary"));
    rowLayout->addWidget(label, 1);
    // The action is reparented into the header row, and its object name follows the label's, for
    // example groupHeaderPlus.
    action->setParent(row);
    action->setObjectName(objectName + QStringLiteral("Plus"));
    rowLayout->addWidget(action);
    return row;
}

QWidget* SidebarView::buildList() {
    const AppTheme& theme = appTheme();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area itself takes no focus, so Tab moves on to the widgets inside it.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("sidebarList"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);

    auto* groupPlus = new IconButton(VectorIcon::Plus, theme.sidebar.text,
                                     QStringLiteral("グループチャットを作成"), content);
    connect(groupPlus, &QToolButton::clicked, this,
            [this] { Q_EMIT navigate(QStringLiteral("/rooms/new")); });
    auto* dmPlus = new IconButton(VectorIcon::Plus, theme.sidebar.text,
                                  QStringLiteral("ダイレクトメッセージを開始"), content);
    connect(dmPlus, &QToolButton::clicked, this, [this] { Q_EMIT startDmRequested(); });
    m_groupPlus = groupPlus;
    m_dmPlus = dmPlus;

    layout->addWidget(sectionHeader(QStringLiteral("グループチャット"),
                                    QStringLiteral("groupHeader"), groupPlus));
    layout->addWidget(m_groupLoading);
    layout->addWidget(m_favourites);
    layout->addWidget(m_others);
    layout->addSpacing(12);
    layout->addWidget(
        sectionHeader(QStringLiteral("ダイレクトメッセージ"), QStringLiteral("dmHeader"), dmPlus));
    layout->addWidget(m_dmLoading);
    // The layout installs itself on m_dmRows when it is constructed; syncRoomRows later places the
    // DM rows into it.
    new QVBoxLayout(m_dmRows);
    m_dmRows->layout()->setContentsMargins(0, 0, 0, 0);
    m_dmRows->layout()->setSpacing(0);
    layout->addWidget(m_dmRows);
    layout->addSpacing(12);
    layout->addWidget(m_settingsLink);
    layout->addWidget(m_versionLink);
    layout->addStretch();
    scroll->setWidget(content);
    return scroll;
}

void SidebarView::setState(const SidebarState& state) {
    m_state = state;
    m_tenantTile->setTenant(sidebar::currentTenant(state.tenants, state.tenantCode),
                            state.tenantDomainSuffix,
                            sidebar::otherTenantsUnread(state.tenants, state.tenantCode));
    const auto selected = extractRoomId(state.location);
    // A missing room list is treated as empty here; the loading bar below tells the two cases
    // apart.
    const auto sections = sidebar::groupSections(state.rooms.value_or(QList<Room>{}));
    // The bar shows only before the first list arrives; a list that has arrived but is empty hides
    // it.
    m_groupLoading->setVisible(!state.rooms && sections.favourites.isEmpty() &&
                               sections.others.isEmpty());
    m_favourites->setRooms(sections.favourites, selected);
    // A hidden list takes no space in the layout, so an empty section leaves no gap.
    m_favourites->setVisible(!sections.favourites.isEmpty());
    m_others->setRooms(sections.others, selected);
    m_others->setVisible(!sections.others.isEmpty());
    m_dmLoading->setVisible(!state.dms);
    rebuildDms();
    // Matching the prefix keeps each link highlighted on deeper routes under its path.
    m_settingsLink->setHighlighted(state.location.startsWith(QLatin1String("/settings")));
    m_versionLink->setHighlighted(state.location.startsWith(QLatin1String("/version")));
    // The meaning is always passed, but SidebarLinkRow adds it to the description only while the
    // dot is visible.
    m_versionLink->setDot(state.hasUpdate, QStringLiteral("新しいバージョンがあります"));
    m_userTile->setUser(state.user);
    // An unknown version leaves the footer blank rather than showing a lone v.
    m_versionFooter->setText(state.version ? QStringLiteral("v") + *state.version : QString());
    m_versionFooter->setAccessibleName(
        state.version ? QStringLiteral("バージョン ") + *state.version : QString());
    // The start-up benchmark waits for the first paint with both lists filled in.
    setProperty("benchReady", state.rooms.has_value() && state.dms.has_value());
}

void SidebarView::rebuildDms() {
    // The keyboard user keeps their place: the row of the focused room takes the focus.
    std::optional<qint64> focused;
    // Focus is recorded before the sync because changed rows are replaced by new widgets, and a
    // row that is being deleted can't be found afterwards.
    for (auto* row : std::as_const(m_dmRowList)) {
        if (row->hasFocus())
            focused = row->roomId();
    }
    const auto selected = extractRoomId(m_state.location);
    QList<SidebarRowSpec> specs;
    for (const auto& dm : m_state.dms.value_or(QList<Room>{})) {
        SidebarRoomRow::Presence presence;
        // Presence is looked up by the partner's id, and only for one-to-one DMs; group DMs keep
        // both flags false.
        if (dm.partner && !dm.isGroupDm()) {
            presence.online = m_state.online.contains(dm.partner->id);
            presence.away = m_state.away.contains(dm.partner->id);
        }
        specs.append({dm, selected == dm.id, presence});
    }
    m_dmRowList =
        syncRoomRows(m_dmRowList, specs, m_dmRows->layout(), [this](const SidebarRowSpec& spec) {
            // New rows are parented to m_dmRows. Rows that already match their spec never reach
            // this lambda.
            auto* row = new SidebarRoomRow(spec.room, spec.selected, spec.presence, m_dmRows);
            if (row->isSelected())
                row->setAccessibleDescription(QStringLiteral("表示中"));
            connect(row, &SidebarRoomRow::opened, this, [this](qint64 id) {
                Q_EMIT navigate(QStringLiteral("/rooms/") + QString::number(id));
            });
            return row;
        });
    // The tab order is rebuilt after the sync because kept, new and dropped rows all change the
    // chain.
    applyTabOrder();
    for (auto* row : std::as_const(m_dmRowList)) {
        // A replaced row took the focus away with its old widget, so the new row for the same room
        // is focused once it is shown.
        if (focused == row->roomId() && !row->hasFocus())
            focusWhenShown(row);
    }
}

void SidebarView::applyTabOrder() {
    // The chain runs from top to bottom: tenant tile and switch, search, help, the group plus, the
    // group rows, the DM plus, the DM rows, then the two links and logout.
    QList<QWidget*> order{m_tenantTile->tileButton(), m_tenantTile->switchButton(), m_search,
                          m_shortcutHelp, m_groupPlus};
    // keyRows hands each section's rows to its RovingFocus and appends them to the chain in the
    // same order.
    const auto keyRows = [&order](RovingFocus* keys, const QList<SidebarRoomRow*>& rows) {
        const QList<QWidget*> widgets(rows.cbegin(), rows.cend());
        keys->setRows(widgets);
        order.append(widgets);
    };
    // Favourites and the other groups form one arrow-key group, in display order.
    keyRows(m_groupKeys, m_favourites->rows() + m_others->rows());
    order.append(m_dmPlus);
    keyRows(m_dmKeys, m_dmRowList);
    order << m_settingsLink << m_versionLink << m_userTile->logoutButton();
    // Each adjacent pair is linked, so n widgets get n-1 links, starting from the tenant button.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace velmio
