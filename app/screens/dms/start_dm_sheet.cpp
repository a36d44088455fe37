/*
 * Runs the start-DM picker, a modal dialog. Its search field feeds a UserSearch, each result set
 * is rebuilt from scratch as pressable rows, and a row click starts the DM on the server and
 * routes to the room. show() chooses the bottom-sheet or the centred form from the layout around
 * the anchor, then open() and place() size it over the window. The signed-in user's row gets a tag
 * and the memo subtitle. start() is a coroutine that checks the dialog still exists and is visible
 * after the awaited call before touching it.
 */
#include "screens/dms/start_dm_sheet.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "routing/app_router.h"
#include "screens/room_create/user_search.h"
#include "services/api/mobile_api_service.h"
#include "shell/adaptive_home_shell.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/elided_label.h"
#include "widgets/pressable_row.h"
#include "widgets/toast.h"
#include "widgets/user_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace velmio {

namespace {

constexpr LogTag log("[StartDm]");
const QString memoSubtitle = QStringLiteral("自分宛メモ ( 下書き / 自分専用 )");

// A pill-shaped label in the navigation indicator and selected colours, marking the signed-in
// user's row.
QLabel* selfTag(QWidget* parent) {
    const AppTheme& theme = appTheme();
    auto* tag = new QLabel(QStringLiteral("あなた"), parent);
    tag->setObjectName(QStringLiteral("selfTag"));
    tag->setFont(theme.font(TextRole::Caption, QFont::DemiBold));
    tag->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; "
                                      "padding: 0px 6px; }")
                           .arg(theme.navigationIndicator.name(), theme.navigationSelected.name()));
    return tag;
}

} // namespace

StartDmSheet* StartDmSheet::show(ProviderContainer& container, AppRouter* router, QWidget* anchor) {
    QWidget* window = anchor ? anchor->window() : nullptr;
    auto* sheet =
        new StartDmSheet(container, router, !AdaptiveHomeShell::isWideAround(anchor), window);
    // Closing is what frees the dialog, so a pointer kept from the return value goes stale after
    // close.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    // Placed after open(), from the parent window's geometry and the dialog's size hint.
    sheet->place();
    return sheet;
}

StartDmSheet::StartDmSheet(ProviderContainer& container, AppRouter* router, bool bottomSheet,
                           QWidget* window)
    : QDialog(window)
    , m_container(container)
    , m_router(router)
    , m_bottomSheet(bottomSheet)
    , m_search(new UserSearch(container, true, this))
    , m_field(new QLineEdit(this)) {
    setObjectName(QStringLiteral("StartDmSheet"));
    setWindowTitle(QStringLiteral("DM を開始"));
    setModal(true);
    // The bottom sheet drops the frame so it can sit flush along the window's edge.
    if (m_bottomSheet)
        setWindowFlag(Qt::FramelessWindowHint);
    // With no signed-in user m_selfId stays empty and no row is marked as self.
    if (const auto user = container.read(authStateProvider).snapshot().user)
        m_selfId = user->id;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* title = new QLabel(QStringLiteral("DM を開始"), this);
    title->setFont(appTheme().font(TextRole::Title, QFont::DemiBold));
    layout->addWidget(title);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("名前/メールで検索"));
    m_field->setAccessibleName(QStringLiteral("ユーザーを検索"));
    m_field->addAction(vectorIcon(VectorIcon::Search, appTheme().hint, 16),
                       QLineEdit::LeadingPosition);
    layout->addWidget(m_field);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(list);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // The trailing stretch keeps rows packed at the top; setResults inserts before it.
    m_rowsLayout->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    connect(m_field, &QLineEdit::textChanged, m_search, &UserSearch::textChanged);
    connect(m_search, &UserSearch::resultsArrived, this, &StartDmSheet::setResults);
    // Runs the empty query at once instead of waiting for typing.
    m_search->searchNow(QString());
    m_field->setFocus();
}

void StartDmSheet::place() {
    QWidget* window = parentWidget();
    if (!window)
        return;
    const QRect area = window->geometry();
    if (m_bottomSheet) {
        // Along the window's bottom edge, as tall as its content allows.
        const int height = std::min(area.height() * 3 / 4, std::max(sizeHint().height(), 360));
        // bottom() is the last pixel row, hence the +1 so the sheet ends exactly on it.
        setGeometry(area.x(), area.bottom() - height + 1, area.width(), height);
    } else {
        // Centred, capped at maxWidth by maxHeight and shrunk to the window when that is smaller.
        const QSize size(std::min(maxWidth, area.width()), std::min(maxHeight, area.height()));
        setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    }
}

void StartDmSheet::setResults(const QList<TenantUser>& users) {
    m_results = users;
    // Deferred deletion keeps the old rows alive until control returns to the event loop.
    for (auto* row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    for (const auto& user : users) {
        auto* row = rowFor(user, m_selfId == user.id);
        // count() - 1 is the trailing stretch, so each row goes just above it, in result order.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        m_rows.append(row);
    }
}

PressableRow* StartDmSheet::rowFor(const TenantUser& user, bool self) {
    const AppTheme& theme = appTheme();
    auto* row = new PressableRow(m_rowsLayout->parentWidget());
    row->setObjectName(QStringLiteral("userRow-%1").arg(user.id));
    // The own row shows the memo subtitle; others show their email, or nothing when it is unset.
    const QString subtitle = self ? memoSubtitle : user.email.value_or(QString());
    row->setAccessibleName(self ? user.name + QStringLiteral(" (あなた)") : user.name);
    row->setAccessibleDescription(subtitle);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(10);
    layout->addWidget(new UserAvatar(
        {.name = user.name, .avatarUrl = user.avatarUrl.value_or(QString()), .size = 36}, row));
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    auto* firstLine = new QHBoxLayout;
    firstLine->setSpacing(6);
    auto* name = new ElidedLabel(user.name, row);
    name->setFont(theme.font(TextRole::Body, QFont::Medium));
    firstLine->addWidget(name, 1);
    if (self)
        firstLine->addWidget(selfTag(row));
    text->addLayout(firstLine);
    auto* second = new ElidedLabel(subtitle, row);
    second->setObjectName(QStringLiteral("userSubtitle"));
    second->setFont(theme.font(TextRole::Small));
    second->setProperty("role", QStringLiteral("muted"));
    text->addWidget(second);
    layout->addLayout(text, 1);
    const qint64 id = user.id;
    // Only the id is captured; the task runs unawaited through fireAndForget with this file's log
    // tag.
    connect(row, &QAbstractButton::clicked, this, [this, id] { fireAndForget(start(id), log); });
    return row;
}

QCoro::Task<> StartDmSheet::start(qint64 userId) {
    // Without a current tenant the click does nothing.
    const auto tenant = m_container.read(currentTenantCodeProvider);
    if (!tenant)
        co_return;
    // The dialog may be closed and deleted during the await. self turns null then, and the
    // container is bound to a local reference so it is not reached through a dead this.
    QPointer<StartDmSheet> self(this);
    ProviderContainer& container = m_container;
    Room room;
    try {
        room = co_await container.read(mobileApiProvider).startDirectDm(*tenant, userId);
    } catch (...) {
        // Over the picker itself: under it, in the window, the modal picker would hide it.
        if (self)
            Toast::show(self.data(), QStringLiteral("DM開始に失敗しました: ") +
                                         describeError(std::current_exception()));
        co_return;
    }
    // Closed meanwhile: the user no longer wants to go there.
    if (!self || !self->isVisible())
        co_return;
    // Invalidated so the DM list refetches and shows the new or reopened DM.
    container.invalidate(dmListProvider);
    // close() schedules the dialog's deletion, so the router is copied out first and used only
    // through its own QPointer.
    QPointer<AppRouter> router = self->m_router;
    self->close();
    if (router)
        router->go(QStringLiteral("/rooms/") + QString::number(room.id));
}

} // namespace velmio
