/*
 * Draws a room screen's header and switches between two layouts by window width. Narrow windows
 * get a back button, an edge strip for swipe-back and an overflow menu; wide windows get a row of
 * action buttons instead. setDetail() stores the room detail and refresh() redraws the title, menu
 * and actions from it, while presence changes from the live sync service redraw only the title.
 * Navigation goes through the router to paths under /rooms/<id>, and the members and settings
 * entries open sheets.
 */
#include "screens/chat/header/chat_header.h"

#include "container/provider_container.h"
#include "core/log.h"
#include "providers/realtime_providers.h"
#include "routing/app_router.h"
#include "screens/chat/group_settings/group_settings_sheet.h"
#include "screens/chat/header/chat_header_rules.h"
#include "screens/chat/header/header_action.h"
#include "screens/chat/header/swipe_back_strip.h"
#include "screens/chat/members/members_sheet.h"
#include "services/live/live_sync_service.h"
#include "theme/app_theme.h"
#include "theme/theme_notifier.h"
#include "widgets/elided_label.h"
#include "widgets/icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmio {

ChatHeader::ChatHeader(ProviderContainer& container, AppRouter* router, qint64 roomId,
                       QWidget* screen)
    : QWidget(screen)
    , m_container(container)
    , m_router(router)
    , m_roomId(roomId) {
    setObjectName(QStringLiteral("chatHeader"));
    setAccessibleName(QStringLiteral("ルームのヘッダー"));
    buildLayout();
    // The strip is parented to the screen rather than the header, so it lies over the screen's
    // edge outside this layout.
    m_strip = new SwipeBackStrip(screen);
    connect(m_strip, &SwipeBackStrip::backRequested, this, &ChatHeader::goBack);
    // The shortcuts live on the screen with WidgetWithChildrenShortcut, so they fire while focus
    // is anywhere inside it.
    installBackKeys(screen);
    auto& live = container.read(liveSyncProvider);
    // Presence affects only the title block, so these signals skip the menu and actions.
    connect(&live, &LiveSyncService::onlineUsersChanged, this, [this] { refreshTitle(); });
    connect(&live, &LiveSyncService::awayUsersChanged, this, [this] { refreshTitle(); });
    // followWidth sets m_wide before the first refresh uses it; when it switches layout it
    // refreshes too, so refresh may run twice here.
    followWidth();
    refresh();
}

void ChatHeader::buildLayout() {
    const AppTheme& theme = appTheme();
    auto* row = new QHBoxLayout(this);
    // The back arrow starts right of the edge strip, which lies above it and takes drags.
    row->setContentsMargins(SwipeBackStrip::stripWidth, 6, 8, 6);
    row->setSpacing(6);

    m_back = new IconButton(VectorIcon::Back, &AppTheme::onSurface, QStringLiteral("戻る"), this);
    m_back->setObjectName(QStringLiteral("chatHeaderBack"));
    connect(m_back, &QToolButton::clicked, this, &ChatHeader::goBack);
    row->addWidget(m_back);
    m_gap = new QWidget(this);
    // Visible only in the wide layout, where it stands in for the hidden back button.
    m_gap->setFixedWidth(12);
    row->addWidget(m_gap);

    // The texts take the room the actions leave (their labels elide, so they ask for none).
    auto* textBox = new QWidget(this);
    textBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* texts = new QVBoxLayout(textBox);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    m_title = new ElidedLabel(QString(), textBox);
    m_title->setObjectName(QStringLiteral("chatTitle"));
    m_title->setTextFormat(Qt::PlainText); // names and descriptions are users' text
    m_title->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    texts->addWidget(m_title);
    auto* subtitleRow = new QHBoxLayout;
    subtitleRow->setSpacing(4);
    m_dot = new QLabel(textBox);
    m_dot->setObjectName(QStringLiteral("chatHeaderOnlineDot"));
    m_dot->setAccessibleName(QStringLiteral("オンライン"));
    m_dot->setFixedSize(8, 8);
    m_dot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 4px;").arg(theme.avatar.online.name()));
    subtitleRow->addWidget(m_dot);
    m_subtitle = new ElidedLabel(QString(), textBox);
    m_subtitle->setObjectName(QStringLiteral("chatHeaderSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(theme.font(TextRole::Small));
    m_subtitle->setProperty("role", QStringLiteral("muted"));
    subtitleRow->addWidget(m_subtitle, 1);
    texts->addLayout(subtitleRow);
    m_description = new ElidedLabel(QString(), textBox);
    m_description->setObjectName(QStringLiteral("chatHeaderDescription"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setFont(theme.font(TextRole::Small));
    m_description->setProperty("role", QStringLiteral("muted"));
    texts->addWidget(m_description);
    row->addWidget(textBox, 1);

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("chatHeaderMenu"));
    m_menuButton->setText(QStringLiteral("⋮"));
    m_menuButton->setAutoRaise(true);
    m_menuButton->setToolTip(QStringLiteral("メニュー"));
    m_menuButton->setAccessibleName(QStringLiteral("メニュー"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    // The menu is attached to the button only in refreshMenu, once the room is known.
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("chatHeaderMenuList"));
    row->addWidget(m_menuButton);

    buildWideActions();
    row->addWidget(m_actions);
}

void ChatHeader::buildWideActions() {
    m_actions = new QWidget(this);
    m_actions->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Returns the action so members and settings can be kept for refreshActions.
    auto add = [&](const QString& label, const QString& name, auto onClick) {
        auto* action = new HeaderAction(label, name, m_actions);
        connect(action, &QToolButton::clicked, this, onClick);
        row->addWidget(action);
        return action;
    };
    add(QStringLiteral("タスク"), QStringLiteral("chatHeaderTasks"),
        [this] { navigate(QStringLiteral("/tasks")); });
    add(QStringLiteral("ファイル"), QStringLiteral("chatHeaderFiles"),
        [this] { navigate(QStringLiteral("/files")); });
    add(QStringLiteral("ピン留め"), QStringLiteral("chatHeaderPinned"),
        [this] { navigate(QStringLiteral("/pinned")); });
    m_membersAction = add(QStringLiteral("メンバー"), QStringLiteral("chatHeaderMembers"),
                          [this] { showMembers(); });
    m_settingsAction = add(QStringLiteral("設定"), QStringLiteral("chatHeaderSettings"),
                           [this] { showGroupSettings(); });
}

void ChatHeader::installBackKeys(QWidget* screen) {
    for (const QKeySequence& keys :
         {QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(keys, screen);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The keys leave the room only where the narrow layout offers a way back.
        connect(shortcut, &QShortcut::activated, this, [this] {
            // m_wide is read at press time, so a resize between presses is taken into account.
            if (!m_wide)
                goBack();
        });
    }
}

void ChatHeader::setDetail(const std::optional<RoomDetail>& detail) {
    m_detail = detail;
    refresh();
}

void ChatHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    followWidth();
}

void ChatHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followWidth();
}

void ChatHeader::followWidth() {
    // The window's width is compared, not the header's; a window exactly wideHeaderFrom wide
    // counts as wide.
    const bool wide = window()->width() >= wideHeaderFrom;
    // Resizes that do not cross the threshold change nothing and skip the refresh.
    if (m_laidOutWide == wide)
        return;
    m_laidOutWide = wide;
    m_wide = wide;
    m_back->setVisible(!wide);
    m_gap->setVisible(wide);
    m_menuButton->setVisible(!wide);
    m_actions->setVisible(wide);
    // The strip only offers a way back, which the wide layout does not have.
    m_strip->setVisible(!wide);
    refresh();
}

void ChatHeader::refresh() {
    refreshTitle();
    refreshMenu();
    refreshActions();
}

void ChatHeader::refreshTitle() {
    // Without detail the title is a placeholder and the other lines are hidden.
    if (!m_detail) {
        m_title->setFullText(QStringLiteral("チャット"));
        m_dot->hide();
        m_subtitle->hide();
        m_description->hide();
        return;
    }
    const Room& room = m_detail->room;
    const bool group = room.type == QLatin1String("group");
    const auto& live = m_container.read(liveSyncProvider);
    const QSet<qint64> online = live.currentOnlineUsers();
    std::optional<QString> subtitle;
    std::optional<QString> description;
    bool dot = false;
    // Wide: group titles get a "# " prefix and a direct room's subtitle is "@u" plus the partner's
    // id, e.g. id 42 gives "@u42". Narrow: the subtitle comes from subtitleFor with the member
    // count and presence sets.
    if (m_wide) {
        m_title->setFullText(group ? QStringLiteral("# ") + room.displayName()
                                   : room.displayName());
        if (room.type == QLatin1String("direct") && room.partner)
            subtitle = QStringLiteral("@u") + QString::number(room.partner->id);
        if (group)
            description = truncateText(room.description, wideDescriptionLimit);
    } else {
        m_title->setFullText(room.displayName());
        subtitle =
            subtitleFor(room, int(m_detail->members.size()), online, live.currentAwayUsers());
        dot = shouldShowOnlineDot(room, online);
        if (group)
            description = truncateText(room.description, narrowDescriptionLimit);
    }
    m_dot->setVisible(dot);
    m_subtitle->setFullText(subtitle.value_or(QString()));
    // Visibility follows whether a value was produced, so a present but empty string still keeps
    // its line.
    m_subtitle->setVisible(subtitle.has_value());
    m_description->setFullText(description.value_or(QString()));
    m_description->setVisible(description.has_value());
}

void ChatHeader::refreshMenu() {
    // clear() deletes the actions this menu created, together with their connections, before the
    // entries are rebuilt.
    m_menu->clear();
    // Until the room is known the button is a plain menu icon without entries.
    m_menuButton->setMenu(m_detail ? m_menu : nullptr);
    if (!m_detail)
        return;
    const Room& room = m_detail->room;
    auto add = [this](const QString& text, const QString& value, auto run) {
        QAction* action = m_menu->addAction(text);
        action->setData(value);
        connect(action, &QAction::triggered, this, run);
    };
    // Members appear for every non-direct room and settings only for type "group"; pinned, tasks,
    // files and poll always appear.
    if (!room.isDirect())
        add(QStringLiteral("メンバー (") + QString::number(m_detail->members.size()) +
                QStringLiteral("人)"),
            QStringLiteral("members"), [this] { showMembers(); });
    if (room.type == QLatin1String("group"))
        add(QStringLiteral("通知 / お気に入り / 設定"), QStringLiteral("settings"),
            [this] { showGroupSettings(); });
    add(QStringLiteral("ピン留め一覧"), QStringLiteral("pinned"),
        [this] { navigate(QStringLiteral("/pinned")); });
    add(QStringLiteral("タスク"), QStringLiteral("tasks"),
        [this] { navigate(QStringLiteral("/tasks")); });
    add(QStringLiteral("ファイル一覧"), QStringLiteral("files"),
        [this] { navigate(QStringLiteral("/files")); });
    add(QStringLiteral("アンケート作成"), QStringLiteral("poll"),
        [this] { Q_EMIT createPollRequested(); });
}

void ChatHeader::refreshActions() {
    // Without detail the type is empty, so neither the members nor the settings action is shown.
    const QString type = m_detail ? m_detail->room.type : QString();
    m_membersAction->setVisible(m_detail && type != QLatin1String("direct"));
    // The badge carries the member count; without detail no badge is set.
    m_membersAction->setBadge(m_detail ? std::optional<int>(int(m_detail->members.size()))
                                       : std::nullopt);
    m_settingsAction->setVisible(m_detail && type == QLatin1String("group"));
}

void ChatHeader::goBack() {
    if (m_router)
        m_router->go(
            backLocationFor(m_detail ? std::optional<Room>(m_detail->room) : std::nullopt));
}

void ChatHeader::navigate(const QString& rest) {
    if (m_router)
        m_router->go(QStringLiteral("/rooms/") + QString::number(m_roomId) + rest);
}

void ChatHeader::showMembers() {
    // The wide buttons exist even without detail, so the same conditions as the menu are checked
    // again here.
    if (m_detail && !m_detail->room.isDirect())
        MembersSheet::open(m_container, m_roomId, m_detail->members, this);
}

void ChatHeader::showGroupSettings() {
    if (m_detail && m_detail->room.type == QLatin1String("group"))
        GroupSettingsSheet::open(m_container, m_router, m_detail->room, m_detail->members, this);
}

} // namespace velmio
