#pragma once

#include "container/async_entry.h"
#include "container/watched.h"
#include "models/chat_task.h"
#include "models/task_query.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QButtonGroup;

namespace velmio {

class AppRouter;
class ProviderContainer;
class TaskCreateDialog;
class TaskTile;
class ToolPage;

// A room's tasks under a status filter ("未完了", "完了", "全て"; open first), with ticking a
// task done or open again, a refresh and "タスク追加".
class TaskListScreen : public QWidget {
    Q_OBJECT
public:
    TaskListScreen(ProviderContainer& container, AppRouter* router, qint64 roomId,
                   QWidget* parent = nullptr);

    ToolPage* page() const { return m_page; }
    QString status() const { return m_query.status; }
    void setStatus(const QString& status);
    QList<TaskTile*> tiles() const;
    QCoro::Task<> toggle(ChatTask task);
    // The create dialog, opened (and returned) on request.
    TaskCreateDialog* openCreateDialog();
    void reload();

Q_SIGNALS:
    void toggleFailed(const QString& error);

private:
    void watchQuery();
    void refresh();

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    TaskQuery m_query;
    ToolPage* m_page = nullptr;
    QButtonGroup* m_filters = nullptr;
    std::optional<Watched<AsyncEntry<QList<ChatTask>>>> m_tasks;
};

} // namespace velmio
