/*
 * Screen that lists one room's tasks through a ToolPage. A filter bar picks the status and drives
 * m_query, a room id plus status. Each query is watched as a taskListProvider entry, and every
 * change of that entry redraws the page from its state. Toggling a task, reloading, and creating a
 * task all end by invalidating the query's entry instead of editing the shown cards. watchQuery
 * must only run after m_page exists, since refresh draws into it.
 */
#include "screens/tasks/task_list_screen.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "routing/app_router.h"
#include "screens/pins/tool_page.h"
#include "screens/tasks/task_create_dialog.h"
#include "screens/tasks/task_tile.h"
#include "services/api/mobile_api_service.h"
#include "theme/app_theme.h"
#include "widgets/icon_button.h"
#include "widgets/toast.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Tasks]");

// `status` is the value sent in the query and used in object names; `label` is the button text.
struct Filter {
    const char* status;
    QString label;
};

// List order is button order. "open" matches the status the screen starts with.
const QList<Filter>& filters() {
    static const QList<Filter> list{{"open", QStringLiteral("未完了")},
                                    {"done", QStringLiteral("完了")},
                                    {"all", QStringLiteral("全て")}};
    return list;
}

} // namespace

// Starts on status "open", so the first filter button comes up checked.
TaskListScreen::TaskListScreen(ProviderContainer& container, AppRouter* router, qint64 roomId,
                               QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_query{roomId, QStringLiteral("open")} {
    setObjectName(QStringLiteral("TaskListScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ToolPage({QStringLiteral("タスク"), QStringLiteral("タスクはありません")}, this);
    layout->addWidget(m_page);
    // Back returns to this room's route; with no router it does nothing.
    connect(m_page, &ToolPage::backRequested, this, [this] {
        if (m_router)
            m_router->go(QStringLiteral("/rooms/%1").arg(m_query.roomId));
    });

    auto* bar = new QWidget(m_page);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 8);
    row->setSpacing(0);
    m_filters = new QButtonGroup(this);
    m_filters->setExclusive(true);
    for (const Filter& filter : filters()) {
        auto* button = new QPushButton(filter.label, bar);
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("taskFilter-") + QLatin1String(filter.status));
        button->setAccessibleName(QStringLiteral("表示: ") + filter.label);
        // Checked before the toggled handler is connected, so this initial check does not call
        // setStatus.
        button->setChecked(m_query.status == QLatin1String(filter.status));
        m_filters->addButton(button);
        row->addWidget(button);
        // toggled fires for both the button turned off and the one turned on; only the one turned
        // on changes the status.
        connect(button, &QPushButton::toggled, this,
                [this, status = QString::fromLatin1(filter.status)](bool on) {
                    if (on)
                        setStatus(status);
                });
    }
    row->addStretch(1);
    auto* reloadButton =
        new IconButton(VectorIcon::Update, &AppTheme::primary, QStringLiteral("再読み込み"), bar);
    reloadButton->setObjectName(QStringLiteral("taskReload"));
    connect(reloadButton, &IconButton::clicked, this, &TaskListScreen::reload);
    row->addWidget(reloadButton);
    auto* add =
        new IconButton(VectorIcon::Plus, &AppTheme::primary, QStringLiteral("タスク追加"), bar);
    add->setObjectName(QStringLiteral("taskAdd"));
    connect(add, &IconButton::clicked, this, [this] { openCreateDialog(); });
    row->addWidget(add);
    m_page->addBar(bar);

    // The platform's standard refresh key, active while focus is anywhere in this screen.
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, &TaskListScreen::reload);
    // Last, so the page and bar exist before the first draw.
    watchQuery();
}

// m_query.status is set before the matching button is checked, so the toggled signal that follows
// re-enters here and stops at the equality check.
void TaskListScreen::setStatus(const QString& status) {
    if (status == m_query.status)
        return;
    m_query.status = status;
    for (QAbstractButton* button : m_filters->buttons()) {
        if (button->objectName() == QStringLiteral("taskFilter-") + status && !button->isChecked())
            button->setChecked(true);
    }
    watchQuery();
}

void TaskListScreen::watchQuery() {
    // The old filter's list is released (and discarded) once nothing else watches it.
    m_tasks.emplace(m_container.watch(taskListProvider(m_query)));
    m_tasks->onChange(this, [this] { refresh(); });
    // Draws the state the new entry already has, without waiting for a change.
    refresh();
}

// Only invalidates; the redraw arrives through the watch's change callback, not from here.
void TaskListScreen::reload() {
    m_container.invalidate(taskListProvider(m_query));
}

QList<TaskTile*> TaskListScreen::tiles() const {
    return m_page->findChildren<TaskTile*>();
}

// While a reload runs with a previous value, the old cards stay shown; only a first load shows the
// spinner. An error is shown before any value.
void TaskListScreen::refresh() {
    const auto state = m_tasks->value();
    if (state.isLoading() && !state.hasValue())
        return m_page->showLoading();
    if (state.hasError())
        return m_page->showError(state.errorText());
    const QList<ChatTask> tasks = state.valueOr({});
    if (tasks.isEmpty())
        return m_page->showEmpty();
    QList<QWidget*> cards;
    for (const ChatTask& task : tasks) {
        auto* tile = new TaskTile(task);
        connect(tile, &TaskTile::toggleRequested, this,
                [this](const ChatTask& t) { fireAndForget(toggle(t), log); });
        cards << tile;
    }
    m_page->showCards(cards);
}

// No optimistic change: the tile keeps its look until the invalidated list comes back.
QCoro::Task<> TaskListScreen::toggle(ChatTask task) {
    const auto tenant = m_container.read(currentTenantCodeProvider);
    if (!tenant)
        co_return;
    QPointer<TaskListScreen> self(this);
    ProviderContainer& container = m_container;
    const TaskQuery query = m_query;
    // A done task is reopened; anything else is marked done.
    const QString status = task.isDone() ? QStringLiteral("open") : QStringLiteral("done");
    try {
        co_await container.read(mobileApiProvider).updateTask(*tenant, task.id, status);
    } catch (...) {
        const QString error = describeError(std::current_exception());
        if (self) {
            Toast::show(this, QStringLiteral("更新失敗: ") + error);
            Q_EMIT toggleFailed(error);
        }
        co_return;
    }
    // Uses the query copied before the await, so the list the toggle came from is refreshed even
    // if the filter changed meanwhile.
    container.invalidate(taskListProvider(query));
}

TaskCreateDialog* TaskListScreen::openCreateDialog() {
    // The dialog gets a copy of the current query, so a created task refreshes this list.
    auto* dialog = new TaskCreateDialog(m_container, m_query, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace velmio
