#include "shell/sidebar/sidebar_view.h"

#include "routing/route_match.h"
#include "shell/sidebar/group_list_reorderable.h"
#include "shell/sidebar/sidebar_link_row.h"
#include "shell/sidebar/sidebar_room_row.h"
#include "shell/sidebar/sidebar_rules.h"
#include "shell/sidebar/sidebar_tenant_tile.h"
#include "shell/sidebar/sidebar_user_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmio {

namespace {

QProgressBar* loadingRow(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("loadingRow"));
    bar->setRange(0, 0);
    bar->setFixedHeight(2);
    bar->setTextVisible(false);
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
    , m_settingsLink(new SidebarLinkRow(QStringLiteral("🔔"), QStringLiteral("通知設定"), this))
    , m_versionLink(new SidebarLinkRow(QStringLiteral("⟳"), QStringLiteral("バージョン確認"), this))
    , m_userTile(new SidebarUserTile(this))
    , m_versionFooter(new QLabel(this)) {
    setObjectName(QStringLiteral("Sidebar"));
    setFixedWidth(width);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#Sidebar { background: #1A1F21; }"));
    m_favourites->setObjectName(QStringLiteral("favouriteGroups"));
    m_others->setObjectName(QStringLiteral("otherGroups"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildList(), 1);
    layout->addWidget(m_userTile);
    m_versionFooter->setObjectName(QStringLiteral("versionFooter"));
    m_versionFooter->setStyleSheet(QStringLiteral("color: #5C6E72; font-size: 10px;"));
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
    for (auto* list : {m_favourites, m_others}) {
        connect(list, &GroupListReorderable::reordered, this, &SidebarView::reorderRequested);
        connect(list, &GroupListReorderable::roomClicked, this, [this](qint64 id) {
            Q_EMIT navigate(QStringLiteral("/rooms/") + QString::number(id));
        });
    }
    setState({});
}

QWidget* SidebarView::buildHeader() {
    auto* header = new QWidget(this);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 14, 0, 6);
    auto* logo = new QLabel(QStringLiteral("ヴェルミオ"), header);
    logo->setStyleSheet(QStringLiteral("color: white; font-weight: 800; padding-left: 14px;"));
    logo->setFixedHeight(24);
    layout->addWidget(logo);
    layout->addWidget(m_tenantTile);
    auto* search = new QPushButton(QStringLiteral("🔍  メッセージを検索..."), header);
    search->setObjectName(QStringLiteral("searchInput"));
    search->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: #8A9A9E;"
                                         " background: #2A3234; border: none; border-radius: 8px;"
                                         " padding: 7px 10px; margin: 0 12px; }"));
    connect(search, &QPushButton::clicked, this,
            [this] { Q_EMIT navigate(QStringLiteral("/search")); });
    layout->addWidget(search);
    return header;
}

QLabel* SidebarView::sectionHeader(const QString& title, const QString& objectName) {
    auto* label = new QLabel(title, this);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: #8A9A9E; font-size: 11px; font-weight: 700;"));
    return label;
}

QWidget* SidebarView::buildList() {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #sidebarList { background: transparent; }"));
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("sidebarList"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);

    auto addHeader = [&](const QString& title, const QString& name, auto onPlus) {
        auto* row = new QWidget(content);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(14, 4, 8, 4);
        rowLayout->addWidget(sectionHeader(title, name), 1);
        auto* plus = new QToolButton(row);
        plus->setObjectName(name + QStringLiteral("Plus"));
        plus->setText(QStringLiteral("+"));
        plus->setAutoRaise(true);
        plus->setStyleSheet(QStringLiteral("color: #B8C2C5;"));
        connect(plus, &QToolButton::clicked, this, onPlus);
        rowLayout->addWidget(plus);
        layout->addWidget(row);
    };
    addHeader(QStringLiteral("グループチャット"), QStringLiteral("groupHeader"),
              [this] { Q_EMIT navigate(QStringLiteral("/rooms/new")); });
    layout->addWidget(m_groupLoading);
    layout->addWidget(m_favourites);
    layout->addWidget(m_others);
    layout->addSpacing(12);
    addHeader(QStringLiteral("ダイレクトメッセージ"), QStringLiteral("dmHeader"),
              [this] { Q_EMIT startDmRequested(); });
    layout->addWidget(m_dmLoading);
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
    const auto sections = sidebar::groupSections(state.rooms.value_or(QList<Room>{}));
    m_groupLoading->setVisible(!state.rooms && sections.favourites.isEmpty() &&
                               sections.others.isEmpty());
    m_favourites->setRooms(sections.favourites, selected);
    m_favourites->setVisible(!sections.favourites.isEmpty());
    m_others->setRooms(sections.others, selected);
    m_others->setVisible(!sections.others.isEmpty());
    m_dmLoading->setVisible(!state.dms);
    rebuildDms();
    m_settingsLink->setHighlighted(state.location.startsWith(QLatin1String("/settings")));
    m_versionLink->setHighlighted(state.location.startsWith(QLatin1String("/version")));
    m_versionLink->setDot(state.hasUpdate);
    m_userTile->setUser(state.user);
    m_versionFooter->setText(state.version ? QStringLiteral("v") + *state.version : QString());
    // The start-up benchmark waits for the first paint with both lists filled in.
    setProperty("benchReady", state.rooms.has_value() && state.dms.has_value());
}

void SidebarView::rebuildDms() {
    // A row may be emitting the click that led here: let the event loop delete it.
    for (auto* row : std::as_const(m_dmRowList)) {
        row->hide();
        row->deleteLater();
    }
    m_dmRowList.clear();
    const auto selected = extractRoomId(m_state.location);
    for (const auto& dm : m_state.dms.value_or(QList<Room>{})) {
        SidebarRoomRow::Presence presence;
        if (dm.partner && !dm.isGroupDm()) {
            presence.online = m_state.online.contains(dm.partner->id);
            presence.away = m_state.away.contains(dm.partner->id);
        }
        auto* row = new SidebarRoomRow(dm, selected == dm.id, presence, m_dmRows);
        connect(row, &SidebarRoomRow::clicked, this, [this](qint64 id) {
            Q_EMIT navigate(QStringLiteral("/rooms/") + QString::number(id));
        });
        m_dmRows->layout()->addWidget(row);
        m_dmRowList.append(row);
    }
}

} // namespace velmio
