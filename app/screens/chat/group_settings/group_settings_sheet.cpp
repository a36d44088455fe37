/*
 * A bottom sheet for a room's settings. Everyone gets the notification level and the favourite
 * switch; members who may manage the group also get name, description and webhooks, and the owner
 * also gets deletion. Level and favourite change optimistically through applyChoice: it shows the
 * new value, sends it, then keeps the server's answer or restores the old value, and invalidates
 * the room's providers. Saving and deleting close the sheet on success and toast elsewhere.
 * refresh() redraws every control from the held flags, so each change of state is followed by a
 * call to it.
 */
#include "screens/chat/group_settings/group_settings_sheet.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "routing/app_router.h"
#include "screens/chat/group_settings/webhook_section.h"
#include "screens/chat/members/member_rules.h"
#include "screens/chat/timeline/message_rules.h"
#include "services/api/mobile_api_service.h"
#include "shell/adaptive_home_shell.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[GroupSettings]");

// Whether the room is a favourite once the server has toggled the mark.
QCoro::Task<bool> favoriteAfterToggle(MobileApiService& api, QString tenant, qint64 roomId) {
    const auto mark = co_await api.toggleRoomFavorite(tenant, roomId);
    co_return mark.has_value();
}

struct LevelChoice {
    const char* level;
    const char* label;
};

// Each level string is both the value sent to the server and the chip's "level" property, which
// refresh() compares with m_notifyLevel.
constexpr LevelChoice levelChoices[] = {
    {"all", "すべて"},
    {"mention", "メンションのみ"},
    {"none", "ミュート"},
};

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(appTheme().font(TextRole::Body, QFont::DemiBold));
    return label;
}

// The room's detail and both lists show what a setting changed.
void invalidateRoom(ProviderContainer& container, qint64 roomId) {
    container.invalidate(roomDetailProvider(roomId));
    container.invalidate(roomsProvider);
    container.invalidate(dmListProvider);
}

} // namespace

// Without a stored level, the room counts as "all"; it is a favourite when favoritedAt is set. The
// layout is built before refresh(), so every control exists when it is first drawn.
GroupSettingsSheet::GroupSettingsSheet(ProviderContainer& container, AppRouter* router, Room room,
                                       QList<RoomMember> members, QWidget* parent)
    : BottomSheet(parent, 16)
    , m_container(container)
    , m_router(router)
    , m_room(std::move(room))
    , m_members(std::move(members))
    , m_anchor(parent)
    , m_notifyLevel(m_room.notifyLevel.value_or(QStringLiteral("all")))
    , m_favorited(m_room.favoritedAt.has_value()) {
    setObjectName(QStringLiteral("groupSettingsSheet"));
    setAccessibleName(QStringLiteral("グループ設定"));
    setPlacement(AdaptiveHomeShell::sheetPlacementAround(parent));
    setHeightShare(heightShare);
    buildLayout();
    refresh();
}

// Shows the sheet and lets it delete itself once closed; the returned pointer is only good until
// then.
GroupSettingsSheet* GroupSettingsSheet::open(ProviderContainer& container, AppRouter* router,
                                             Room room, QList<RoomMember> members,
                                             QWidget* parent) {
    auto* sheet =
        new GroupSettingsSheet(container, router, std::move(room), std::move(members), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    return sheet;
}

void GroupSettingsSheet::buildLayout() {
    const AppTheme& theme = appTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 0, 16, 16);
    addDragHandle(layout, content);
    auto* title = new QLabel(QStringLiteral("グループ設定"), content);
    title->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    layout->addWidget(title);

    buildNotifyChips(layout);
    buildFavorite(layout);
    // The signed-in user's id, or none when the auth state has no user; canManageGroup and isOwner
    // receive it as is.
    const auto selfId = [&]() -> std::optional<qint64> {
        const auto snapshot = m_container.read(authStateProvider).snapshot();
        return snapshot.user ? std::optional<qint64>(snapshot.user->id) : std::nullopt;
    }();
    // Editors get the name, description and webhook sections, and only the owner gets deletion.
    // Otherwise m_name, m_save, m_webhooks and m_delete stay null, which refresh() and save()
    // check.
    if (canManageGroup(m_members, selfId)) {
        layout->addWidget(divider(content));
        buildEditing(layout);
        layout->addWidget(divider(content));
        m_webhooks = new WebhookSection(m_container, m_room.id, content);
        layout->addWidget(m_webhooks);
    }
    if (isOwner(m_members, selfId)) {
        layout->addWidget(divider(content));
        buildDanger(layout);
    }
    layout->addStretch(1);

    // The content sits in a scroll area that resizes with its viewport, so a long form scrolls
    // inside the sheet.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

void GroupSettingsSheet::buildNotifyChips(QVBoxLayout* layout) {
    auto* heading = new QHBoxLayout;
    heading->addWidget(sectionLabel(QStringLiteral("通知レベル"), this), 1);
    // refresh() shows this only while a level change is waiting on the server.
    m_levelBusy = new QLabel(QStringLiteral("保存中…"), this);
    m_levelBusy->setObjectName(QStringLiteral("notifyLevelSaving"));
    m_levelBusy->setProperty("role", QStringLiteral("muted"));
    heading->addWidget(m_levelBusy);
    layout->addLayout(heading);
    auto* chips = new QHBoxLayout;
    for (const auto& choice : levelChoices) {
        const QString level = QString::fromLatin1(choice.level);
        auto* chip = new QPushButton(QString::fromUtf8(choice.label), this);
        chip->setObjectName(QStringLiteral("notifyChip_") + level);
        chip->setCheckable(true);
        // Turning autoDefault off keeps the chip from becoming the dialog's default button.
        chip->setAutoDefault(false);
        chip->setProperty("level", level);
        // Each click starts the change as a task and returns at once.
        connect(chip, &QPushButton::clicked, this,
                [this, level] { fireAndForget(setNotifyLevel(level), log); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    layout->addLayout(chips);
}

void GroupSettingsSheet::buildFavorite(QVBoxLayout* layout) {
    m_favorite = new QCheckBox(QStringLiteral("お気に入り"), this);
    m_favorite->setObjectName(QStringLiteral("favoriteSwitch"));
    m_favorite->setAccessibleName(QStringLiteral("お気に入り"));
    // clicked has already flipped the box when the task starts. toggleFavorite sends the opposite
    // of m_favorited, and refresh() then sets the box from the held value.
    connect(m_favorite, &QCheckBox::clicked, this,
            [this] { fireAndForget(toggleFavorite(), log); });
    layout->addWidget(m_favorite);
    auto* note = new QLabel(
        QStringLiteral("お気に入りに 入れると ルーム一覧の 上部 に 星付きで 固定 されます。"),
        this);
    note->setWordWrap(true);
    note->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(note);
}

void GroupSettingsSheet::buildEditing(QVBoxLayout* layout) {
    const AppTheme& theme = appTheme();
    layout->addWidget(sectionLabel(QStringLiteral("グループ名"), this));
    m_name = new QLineEdit(m_room.name.value_or(QString()), this);
    m_name->setObjectName(QStringLiteral("groupName"));
    m_name->setPlaceholderText(QStringLiteral("グループ名"));
    m_name->setAccessibleName(QStringLiteral("グループ名"));
    // setMaxLength stops typing and pasting past nameLimit, so this counter cannot exceed the
    // limit; the description needs the explicit cut below instead.
    m_name->setMaxLength(nameLimit);
    layout->addWidget(m_name);
    auto* nameCount = new QLabel(this);
    nameCount->setAlignment(Qt::AlignRight);
    nameCount->setProperty("role", QStringLiteral("muted"));
    auto countName = [this, nameCount] {
        nameCount->setText(QStringLiteral("%1/%2").arg(m_name->text().size()).arg(nameLimit));
    };
    connect(m_name, &QLineEdit::textChanged, this, countName);
    // Run once now, so the counter shows the starting name's length before any edit.
    countName();
    layout->addWidget(nameCount);

    layout->addWidget(sectionLabel(QStringLiteral("説明"), this));
    m_description = new QPlainTextEdit(m_room.description.value_or(QString()), this);
    m_description->setObjectName(QStringLiteral("groupDescription"));
    m_description->setPlaceholderText(QStringLiteral("このグループの目的・話題など (任意)"));
    m_description->setAccessibleName(QStringLiteral("説明"));
    m_description->setTabChangesFocus(true);
    const int line = m_description->fontMetrics().lineSpacing();
    m_description->setMinimumHeight(3 * line + 12);
    m_description->setMaximumHeight(6 * line + 12);
    layout->addWidget(m_description);
    m_descriptionCount = new QLabel(this);
    m_descriptionCount->setAlignment(Qt::AlignRight);
    m_descriptionCount->setProperty("role", QStringLiteral("muted"));
    auto limitDescription = [this] {
        const QString text = m_description->toPlainText();
        if (text.size() > descriptionLimit) {
            // Cut what a paste brought beyond the limit, keeping the cursor at the end.
            m_description->setPlainText(text.left(descriptionLimit));
            m_description->moveCursor(QTextCursor::End);
            // setPlainText fires textChanged again with the text now at the limit, and that call
            // updates the counter, so this one returns early.
            return;
        }
        m_descriptionCount->setText(QStringLiteral("%1/%2").arg(text.size()).arg(descriptionLimit));
    };
    connect(m_description, &QPlainTextEdit::textChanged, this, limitDescription);
    limitDescription();
    layout->addWidget(m_descriptionCount);

    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("groupSave"));
    m_save->setAutoDefault(false);
    m_save->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                              .arg(theme.accent.name(), theme.onUnread.name()));
    connect(m_save, &QPushButton::clicked, this, [this] { fireAndForget(save(), log); });
    layout->addWidget(m_save);
}

void GroupSettingsSheet::buildDanger(QVBoxLayout* layout) {
    const AppTheme& theme = appTheme();
    auto* heading = sectionLabel(QStringLiteral("危険な操作"), this);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error.name()));
    layout->addWidget(heading);
    m_delete = new QPushButton(QStringLiteral("グループを 削除"), this);
    m_delete->setObjectName(QStringLiteral("groupDelete"));
    m_delete->setAutoDefault(false);
    m_delete->setStyleSheet(
        QStringLiteral("color: %1; border: 1px solid %1;").arg(theme.error.name()));
    connect(m_delete, &QPushButton::clicked, this, [this] { fireAndForget(deleteGroup(), log); });
    layout->addWidget(m_delete);
    auto* note =
        new QLabel(QStringLiteral("メッセージ / 添付ファイル も 含めて 完全に 失われます。"), this);
    note->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(note);
}

// Draws every control from the held state. The chip equal to m_notifyLevel is checked and filled
// with the accent colour, and all chips lock while a level is saving. The star is coloured when
// the room is a favourite, and save and delete both lock while either one runs.
void GroupSettingsSheet::refresh() {
    const AppTheme& theme = appTheme();
    for (auto* chip : m_chips) {
        const bool selected = chip->property("level").toString() == m_notifyLevel;
        chip->setChecked(selected);
        chip->setEnabled(!m_levelSaving);
        chip->setStyleSheet(selected
                                ? QStringLiteral("background: %1; color: %2; font-weight: bold;")
                                      .arg(theme.accent.name(), theme.onUnread.name())
                                : QString());
    }
    m_levelBusy->setVisible(m_levelSaving);
    m_favorite->setChecked(m_favorited);
    m_favorite->setEnabled(!m_favoriteSaving);
    m_favorite->setIcon(vectorIcon(VectorIcon::Star, m_favorited ? theme.favoriteStar : theme.hint,
                                   theme.iconSize));
    if (m_save) {
        m_save->setEnabled(!m_saving && !m_deleting);
        m_save->setText(m_saving ? QStringLiteral("保存中…") : QStringLiteral("保存"));
    }
    if (m_delete) {
        m_delete->setEnabled(!m_saving && !m_deleting);
        m_delete->setText(m_deleting ? QStringLiteral("削除中…")
                                     : QStringLiteral("グループを 削除"));
    }
}

void GroupSettingsSheet::notify(const QString& text) {
    Toast::show(this, text);
}

// An optimistic change of one member. held is set to next and saving is raised before the request,
// so the control shows the choice at once. On success, held takes the value send returns and the
// room's providers are invalidated; on failure, held goes back to previous and a toast shows
// failure followed by the error text. self guards each use of the sheet after the await, since the
// sheet may be closed and deleted meanwhile. container and roomId are copied first, so
// invalidation still runs in that case.
template <class Value>
QCoro::Task<> GroupSettingsSheet::applyChoice(Value GroupSettingsSheet::*held,
                                              bool GroupSettingsSheet::*saving, Value next,
                                              std::function<QCoro::Task<Value>()> send,
                                              QString failure) {
    QPointer<GroupSettingsSheet> self(this);
    ProviderContainer* container = &m_container;
    const qint64 roomId = m_room.id;
    const Value previous = this->*held;
    this->*held = std::move(next);
    this->*saving = true;
    refresh();
    try {
        Value stored = co_await send();
        if (self)
            this->*held = std::move(stored);
        invalidateRoom(*container, roomId);
    } catch (const std::exception&) {
        const QString error = describeError(std::current_exception());
        if (self) {
            this->*held = previous;
            notify(failure + error);
        }
    }
    if (!self)
        co_return;
    this->*saving = false;
    refresh();
}

QCoro::Task<> GroupSettingsSheet::setNotifyLevel(QString level) {
    const auto tenant = m_container.read(currentTenantCodeProvider);
    if (!tenant)
        co_return;
    MobileApiService& api = m_container.read(mobileApiProvider);
    // The lambda copies the tenant code, id and level and holds api by reference, so send() never
    // touches the sheet.
    auto send = [&api, code = *tenant, roomId = m_room.id, level] {
        return api.updateRoomNotifyLevel(code, roomId, level);
    };
    // The member pointers name the level and its saving flag; the level the server returns
    // replaces the one chosen.
    co_await applyChoice<QString>(&GroupSettingsSheet::m_notifyLevel,
                                  &GroupSettingsSheet::m_levelSaving, level, send,
                                  QStringLiteral("通知レベル変更失敗: "));
}

QCoro::Task<> GroupSettingsSheet::toggleFavorite() {
    const auto tenant = m_container.read(currentTenantCodeProvider);
    if (!tenant) {
        refresh(); // the switch shows the held value again
        co_return;
    }
    MobileApiService& api = m_container.read(mobileApiProvider);
    auto send = [&api, code = *tenant, roomId = m_room.id] {
        return favoriteAfterToggle(api, code, roomId);
    };
    // next is the opposite of the held value, and favoriteAfterToggle's answer replaces it, so the
    // switch ends on what the server reports.
    co_await applyChoice<bool>(&GroupSettingsSheet::m_favorited,
                               &GroupSettingsSheet::m_favoriteSaving, !m_favorited, send,
                               QStringLiteral("お気に入り変更失敗: "));
}

QCoro::Task<> GroupSettingsSheet::save() {
    // Ignored when the editing section was not built, or while another save or delete is running.
    if (!m_name || m_saving || m_deleting)
        co_return;
    // Both name and description are trimmed, so a name of only spaces counts as empty and nothing
    // is sent.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        notify(QStringLiteral("グループ名は 必須です"));
        co_return;
    }
    const auto tenant = m_container.read(currentTenantCodeProvider);
    if (!tenant)
        co_return;
    QPointer<GroupSettingsSheet> self(this);
    ProviderContainer* container = &m_container;
    const qint64 roomId = m_room.id;
    m_saving = true;
    refresh();
    try {
        // The call takes the description before the name.
        co_await container->read(mobileApiProvider)
            .updateRoom(*tenant, roomId, m_description->toPlainText().trimmed(), name);
        // This runs whether or not the sheet survives the await.
        invalidateRoom(*container, roomId);
        if (self) {
            // The toast goes over the widget the sheet was opened from, since the sheet itself
            // closes. A QPointer copy is checked in case that widget has gone.
            QPointer<QWidget> anchor = m_anchor;
            close();
            if (anchor)
                Toast::show(anchor, QStringLiteral("グループ設定を 保存しました"));
        }
    } catch (const std::exception&) {
        const QString error = describeError(std::current_exception());
        if (self)
            notify(QStringLiteral("保存失敗: ") + error);
    }
    if (!self)
        co_return;
    m_saving = false;
    refresh();
}

QCoro::Task<> GroupSettingsSheet::deleteGroup() {
    // Does nothing while a save or delete is running; the confirmation is asked before any state
    // changes.
    if (m_saving || m_deleting)
        co_return;
    QPointer<GroupSettingsSheet> self(this);
    const QString shownName = m_room.name.value_or(m_room.displayName());
    const bool confirmed = co_await ConfirmDialog::ask(
        this, QStringLiteral("グループを 削除しますか?"),
        QStringLiteral("「") + shownName +
            QStringLiteral(
                "」 を 削除します。\nこの操作は 取り消せません。 メッセージ / 添付ファイル "
                "も 含めて 完全に 失われます。"),
        QStringLiteral("削除する"));
    // The tenant is read only after the dialog, and self is checked, because the sheet may be
    // closed while the question is open.
    const auto tenant = m_container.read(currentTenantCodeProvider);
    if (!self || !confirmed || !tenant)
        co_return;
    ProviderContainer* container = &m_container;
    const qint64 roomId = m_room.id;
    m_deleting = true;
    refresh();
    try {
        co_await container->read(mobileApiProvider).deleteRoom(*tenant, roomId);
        // Only the room and DM lists are invalidated here, not the deleted room's detail.
        container->invalidate(roomsProvider);
        container->invalidate(dmListProvider);
        if (self) {
            // The notice goes over the window: the room's screen leaves with the navigation.
            QPointer<QWidget> window = m_anchor ? m_anchor->window() : nullptr;
            // Window and router are copied before close(), so neither depends on the sheet
            // afterwards. After closing, the app goes to /rooms and the toast is shown on the
            // window.
            QPointer<AppRouter> router = m_router;
            close();
            if (router)
                router->go(QStringLiteral("/rooms"));
            if (window)
                Toast::show(window, QStringLiteral("グループを 削除しました"));
        }
    } catch (const std::exception&) {
        const QString error = describeError(std::current_exception());
        // The failure text adds a note about owner permission after the error.
        if (self)
            notify(QStringLiteral("削除失敗: ") + error +
                   QStringLiteral(" ( オーナー権限が 必要です )"));
    }
    if (!self)
        co_return;
    m_deleting = false;
    refresh();
}

} // namespace velmio
