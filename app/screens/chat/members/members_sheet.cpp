/*
 * Builds the members sheet: a title with the member count, an add button when canManageGroup
 * allows the signed-in user, a scrolling list of rows with dividers between them, and a leave
 * button when that user is in the list. The members are sorted once in the constructor and the
 * whole layout is built from them there. Adding opens AddMemberSheet and invalidates the room
 * detail when it finishes. Leaving asks for confirmation, calls the API, closes the sheet and
 * invalidates the room and DM lists.
 */
#include "screens/chat/members/members_sheet.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "screens/chat/header/chat_header_rules.h"
#include "screens/chat/members/add_member_sheet.h"
#include "screens/chat/members/member_rules.h"
#include "screens/chat/members/role_chip.h"
#include "screens/chat/timeline/message_rules.h"
#include "services/api/mobile_api_service.h"
#include "services/live/live_sync_service.h"
#include "shell/adaptive_home_shell.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/toast.h"
#include "widgets/user_avatar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Members]");

// A horizontal line in the theme's divider colour, used between rows and above the leave button.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(appTheme().divider.name()));
    return line;
}

} // namespace

MembersSheet::MembersSheet(ProviderContainer& container, qint64 roomId, QList<RoomMember> members,
                           QWidget* parent)
    : BottomSheet(parent, 16)
    , m_container(container)
    , m_roomId(roomId)
    , m_members(sortedMembers(std::move(members)))
    , m_anchor(parent) {
    setObjectName(QStringLiteral("membersSheet"));
    setAccessibleName(QStringLiteral("メンバー"));
    // Placement is worked out from `parent` before the layout is built. m_anchor keeps the same
    // widget so that notices can still appear after the sheet is gone.
    setPlacement(AdaptiveHomeShell::sheetPlacementAround(parent));
    buildLayout();
}

MembersSheet* MembersSheet::open(ProviderContainer& container, qint64 roomId,
                                 QList<RoomMember> members, QWidget* parent) {
    // The sheet deletes itself on close, so the returned pointer is only good while the sheet is
    // open.
    auto* sheet = new MembersSheet(container, roomId, std::move(members), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    return sheet;
}

std::optional<qint64> MembersSheet::selfId() const {
    // Reads the auth state on each call. With no signed-in user it gives none, and memberWithId
    // then finds no entry.
    const auto snapshot = m_container.read(authStateProvider).snapshot();
    return snapshot.user ? std::optional<qint64>(snapshot.user->id) : std::nullopt;
}

void MembersSheet::buildLayout() {
    const AppTheme& theme = appTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);

    addDragHandle(layout);

    auto* header = new QHBoxLayout;
    // The count comes from the list passed in: 5 members gives "メンバー (5人)".
    auto* title = new QLabel(QStringLiteral("メンバー (") + QString::number(m_members.size()) +
                                 QStringLiteral("人)"),
                             this);
    title->setObjectName(QStringLiteral("membersTitle"));
    title->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    header->addWidget(title, 1);
    // Permission is judged once, at build time, against the members as passed in.
    if (canManageGroup(m_members, selfId())) {
        auto* add = new QPushButton(QStringLiteral("追加"), this);
        add->setObjectName(QStringLiteral("membersAdd"));
        add->setAccessibleName(QStringLiteral("メンバーを追加"));
        add->setAutoDefault(false);
        add->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                               .arg(theme.accent.name(), theme.onUnread.name()));
        connect(add, &QPushButton::clicked, this, &MembersSheet::showAddMember);
        header->addWidget(add);
    }
    layout->addLayout(header);

    auto* list = new QWidget(this);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    // Width is judged once, from the window under the sheet. With no parent, `wide` is false and
    // the handle label is left out.
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const bool wide = window && window->width() >= wideHeaderFrom;
    // Online users are read once here and handed to every row as a snapshot.
    const QSet<qint64> online = m_container.read(liveSyncProvider).currentOnlineUsers();
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        // Dividers go only between rows, so n members get n − 1 dividers.
        if (i > 0)
            rows->addWidget(divider(list));
        rows->addWidget(buildRow(m_members[i], wide, online));
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("membersList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    // The leave button appears only when the signed-in user has an entry in the list.
    if (memberWithId(m_members, selfId())) {
        layout->addWidget(divider(this));
        auto* leave = new QPushButton(QStringLiteral("このグループから脱退"), this);
        leave->setObjectName(QStringLiteral("membersLeave"));
        leave->setAutoDefault(false);
        leave->setStyleSheet(
            QStringLiteral("color: %1; border: 1px solid %1;").arg(theme.error.name()));
        // The task runs detached, so leaveRoom guards itself with a QPointer across its awaits.
        connect(leave, &QPushButton::clicked, this, [this] { fireAndForget(leaveRoom(), log); });
        layout->addWidget(leave);
    }
}

QWidget* MembersSheet::buildRow(const RoomMember& member, bool wide, const QSet<qint64>& online) {
    const AppTheme& theme = appTheme();
    // Created without a parent; addWidget in buildLayout reparents it into the list.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("memberRow"));
    row->setProperty("memberId", member.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    UserAvatar::Options avatar;
    avatar.name = member.name;
    // A member with no avatar URL passes an empty string.
    avatar.avatarUrl = member.avatarUrl.value_or(QString());
    avatar.size = 36;
    avatar.online = online.contains(member.id);
    layout->addWidget(new UserAvatar(avatar, row));

    auto* texts = new QVBoxLayout;
    auto* nameLine = new QHBoxLayout;
    auto* name = new ElidedLabel(member.name, row);
    name->setObjectName(QStringLiteral("memberName"));
    name->setTextFormat(Qt::PlainText); // users' own text
    name->setFont(theme.font(TextRole::Body, QFont::DemiBold));
    nameLine->addWidget(name, 1);
    // On wide windows the id is shown as a handle: id 42 gives "(@u42)".
    if (wide) {
        auto* handle = new QLabel(
            QStringLiteral("(@u") + QString::number(member.id) + QStringLiteral(")"), row);
        handle->setObjectName(QStringLiteral("memberHandle"));
        handle->setFont(theme.font(TextRole::Small));
        handle->setProperty("role", QStringLiteral("muted"));
        nameLine->addWidget(handle);
    }
    texts->addLayout(nameLine);
    // The email line is added only when an email is present and not empty.
    if (member.email && !member.email->isEmpty()) {
        auto* email = new QLabel(*member.email, row);
        email->setObjectName(QStringLiteral("memberEmail"));
        email->setTextFormat(Qt::PlainText);
        email->setFont(theme.font(TextRole::Caption));
        email->setProperty("role", QStringLiteral("muted"));
        texts->addWidget(email);
    }
    layout->addLayout(texts, 1);
    // Only owners and admins get a chip, because forRole gives null for any other role.
    if (auto* chip = RoleChip::forRole(member.role, row))
        layout->addWidget(chip, 0, Qt::AlignVCenter);
    return row;
}

void MembersSheet::showAddMember() {
    auto* sheet = AddMemberSheet::open(m_container, m_roomId, this);
    // Only the container and the room id are captured, not `this`. Because the connection uses
    // `this` as its context, it is dropped if this sheet is destroyed first. Invalidating the room
    // detail makes it reload, but this sheet keeps its own list.
    ProviderContainer* container = &m_container;
    const qint64 roomId = m_roomId;
    connect(sheet, &QDialog::finished, this,
            [container, roomId] { container->invalidate(roomDetailProvider(roomId)); });
}

QCoro::Task<> MembersSheet::leaveRoom() {
    // The sheet can be closed or deleted while the dialog or the request is awaited. Every later
    // use of members is checked through `self`.
    QPointer<MembersSheet> self(this);
    const bool confirmed = co_await ConfirmDialog::ask(
        this, QStringLiteral("グループから脱退しますか?"),
        QStringLiteral("このグループのメッセージが見られなくなります。 再参加にはオーナー / "
                       "管理者の招待が必要です。"),
        QStringLiteral("脱退する"));
    // A sheet that is gone and a refusal both end the task in the same way, with no request.
    if (!self || !confirmed)
        co_return;
    const auto tenant = m_container.read(currentTenantCodeProvider);
    const auto me = memberWithId(m_members, selfId());
    // With no current tenant, or with the user missing from the list, the task returns without
    // calling the API.
    if (!tenant || !me)
        co_return;
    // Copied so that the lists can be invalidated after close(), which with WA_DeleteOnClose may
    // delete the sheet.
    ProviderContainer* container = &m_container;
    MobileApiService& api = m_container.read(mobileApiProvider);
    try {
        co_await api.removeMember(*tenant, m_roomId, me->id);
    } catch (const std::exception&) {
        // The failure is shown over the sheet, and only while the sheet still exists.
        const QString error = describeError(std::current_exception());
        if (self)
            Toast::show(self, QStringLiteral("脱退失敗: ") + error);
        co_return;
    }
    if (!self)
        co_return;
    // Taken before close() so that the success notice appears over the screen below the closing
    // sheet.
    QPointer<QWidget> anchor = m_anchor;
    close();
    container->invalidate(roomsProvider);
    container->invalidate(dmListProvider);
    if (anchor)
        Toast::show(anchor, QStringLiteral("グループから脱退しました"));
}

} // namespace velmio
