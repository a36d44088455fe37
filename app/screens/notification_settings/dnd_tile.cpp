/*
 * Shows a pressable row whose subtitle and moon icon reflect the signed-in user's do-not-disturb
 * end time, refreshed whenever the auth state changes. Pressing the row opens a DndChoiceSheet,
 * and an accepted choice runs apply. apply sends the minutes to the mobile API, fetches the
 * account again and stores it in the auth state, whose change signal then redraws the row. While
 * apply runs, a busy bar replaces the chevron and further presses are ignored.
 */
#include "screens/notification_settings/dnd_tile.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "screens/notification_settings/dnd_choice_sheet.h"
#include "screens/notification_settings/moon_icon.h"
#include "services/api/mobile_api_service.h"
#include "services/auth/auth_result.h"
#include "services/auth/auth_service.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Settings]");

} // namespace

DndTile::DndTile(ProviderContainer& container, QWidget* parent)
    : PressableRow(parent)
    , m_container(container) {
    setObjectName(QStringLiteral("dndTile"));
    const AppTheme& theme = appTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    m_icon = new QLabel(this);
    row->addWidget(m_icon);
    auto* column = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("おやすみモード ( DND )"), this);
    title->setFont(theme.font(TextRole::Body, QFont::DemiBold));
    column->addWidget(title);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("dndSubtitle"));
    m_subtitle->setFont(theme.font(TextRole::Small));
    m_subtitle->setProperty("role", QStringLiteral("muted"));
    column->addWidget(m_subtitle);
    row->addLayout(column, 1);
    m_chevron = new QLabel(this);
    m_chevron->setPixmap(vectorIcon(VectorIcon::Chevron, theme.hint, theme.iconSize)
                             .pixmap(theme.iconSize, theme.iconSize));
    row->addWidget(m_chevron);
    m_progress = new QProgressBar(this);
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(32);
    m_progress->setAccessibleName(QStringLiteral("切替中"));
    m_progress->hide();
    row->addWidget(m_progress);

    connect(this, &PressableRow::clicked, this, &DndTile::choose);
    connect(&container.read(authStateProvider), &AuthStateNotifier::changed, this,
            &DndTile::refresh);
    refresh();
}

QString DndTile::subtitleFor(const std::optional<QDateTime>& until, const QDateTime& now) {
    // An end time at or before now counts as not quiet. A later one is shown in local time as
    // HH:mm.
    if (until && *until > now)
        return until->toLocalTime().toString(QStringLiteral("HH:mm")) +
               QStringLiteral(" まで 通知をお休み中");
    return QStringLiteral("一定時間 push を 止めて 集中 / 休憩");
}

QString DndTile::subtitle() const {
    return m_subtitle->text();
}

void DndTile::refresh() {
    const AppTheme& theme = appTheme();
    const auto user = m_container.read(authStateProvider).snapshot().user;
    // Without a signed-in user there is no end time and the icon is drawn inactive.
    const std::optional<QDateTime> until = user ? user->dndUntil : std::nullopt;
    const bool active = user && user->isInDnd();
    m_subtitle->setText(subtitleFor(until));
    m_icon->setPixmap(moonIcon(active ? theme.accent : theme.hint, active, 22).pixmap(22, 22));
    // The accessible name repeats the subtitle, so screen readers announce the current state.
    setAccessibleName(QStringLiteral("おやすみモード ( DND ): ") + m_subtitle->text());
}

void DndTile::setBusy(bool busy) {
    m_busy = busy;
    m_chevron->setVisible(!busy);
    m_progress->setVisible(busy);
}

void DndTile::choose() {
    // A request is already running, so another sheet is not opened.
    if (m_busy)
        return;
    auto* sheet = new DndChoiceSheet(this);
    // The sheet is deleted once closed; the accepted handler runs before that happens.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::accepted, this, [this, sheet] {
        // Dismissing the sheet does not emit accepted, and a row press always sets the minutes
        // before it does.
        if (const auto minutes = sheet->chosenMinutes())
            fireAndForget(apply(*minutes), log);
    });
    sheet->open();
}

QCoro::Task<> DndTile::apply(int minutes) {
    // The tile may be destroyed during either await. self detects that, and the container is held
    // in a local.
    QPointer<DndTile> self(this);
    ProviderContainer& container = m_container;
    setBusy(true);
    try {
        co_await container.read(mobileApiProvider).setDnd(minutes);
        const AuthResult me = co_await container.read(authServiceProvider).fetchMe();
        // The fetched account is stored only while the tile still exists.
        if (self)
            container.read(authStateProvider).setLoggedIn(me.user, me.tenants, me.appVersions);
    } catch (...) {
        const QString error = describeError(std::current_exception());
        if (self)
            Toast::show(this, QStringLiteral("DND 切替失敗: ") + error);
    }
    // Busy ends and applied is emitted after both success and failure.
    if (self) {
        setBusy(false);
        Q_EMIT applied();
    }
}

} // namespace velmio
