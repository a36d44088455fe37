/*
 * Dialog that creates a task in the room of the TaskQuery it was opened with. Title and detail are
 * capped as typed, with live "n/limit" counters. The due time is set through a DuePickerDialog or
 * cleared. Pressing 作成 runs the submit() coroutine, which sends createTask through the container's
 * API and invalidates that query's task list. The dialog closes only on success; on failure it
 * shows a toast, emits submitFailed, and keeps the input.
 */
#include "screens/tasks/task_create_dialog.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "screens/tasks/due_picker_dialog.h"
#include "services/api/mobile_api_service.h"
#include "theme/app_theme.h"
#include "widgets/icon_button.h"
#include "widgets/toast.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Tasks]");

// Shared look of both counters: a small right-aligned caption in the muted role.
QLabel* counter(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight);
    label->setFont(appTheme().font(TextRole::Caption));
    label->setProperty("role", QStringLiteral("muted"));
    return label;
}

} // namespace

TaskCreateDialog::TaskCreateDialog(ProviderContainer& container, TaskQuery openedFrom,
                                   QWidget* parent)
    : QDialog(parent)
    , m_container(container)
    , m_query(std::move(openedFrom)) {
    setObjectName(QStringLiteral("TaskCreateDialog"));
    setWindowTitle(QStringLiteral("タスク追加"));
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("タスク追加"), this);
    heading->setFont(appTheme().font(TextRole::Title, QFont::DemiBold));
    layout->addWidget(heading);

    auto* titleLabel = new QLabel(QStringLiteral("タイトル"), this);
    layout->addWidget(titleLabel);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("taskTitleField"));
    m_title->setAccessibleName(QStringLiteral("タイトル"));
    // QLineEdit stops input at 200 UTF-16 units, the same unit `text().size()` counts in the
    // counter.
    m_title->setMaxLength(titleLimit);
    titleLabel->setBuddy(m_title);
    layout->addWidget(m_title);
    m_titleCount = counter(this);
    layout->addWidget(m_titleCount);

    auto* detailLabel = new QLabel(QStringLiteral("詳細 (任意)"), this);
    layout->addWidget(detailLabel);
    m_detail = new QPlainTextEdit(this);
    m_detail->setObjectName(QStringLiteral("taskDetailField"));
    m_detail->setAccessibleName(QStringLiteral("詳細 (任意)"));
    // Tab moves focus instead of inserting a tab character, so keyboard users can leave the field.
    m_detail->setTabChangesFocus(true);
    // About three text lines tall plus 16 px for frame and margins.
    m_detail->setFixedHeight(m_detail->fontMetrics().lineSpacing() * 3 + 16);
    detailLabel->setBuddy(m_detail);
    layout->addWidget(m_detail);
    m_detailCount = counter(this);
    layout->addWidget(m_detailCount);

    auto* dueRow = new QHBoxLayout;
    m_dueButton = new QPushButton(this);
    m_dueButton->setObjectName(QStringLiteral("taskDueButton"));
    m_dueButton->setIcon(
        vectorIcon(VectorIcon::Calendar, appTheme().onSurface, appTheme().iconSize));
    m_dueButton->setFlat(true);
    dueRow->addWidget(m_dueButton, 1, Qt::AlignLeft);
    m_clearDue =
        new IconButton(VectorIcon::Close, &AppTheme::hint, QStringLiteral("期限を消す"), this);
    m_clearDue->setObjectName(QStringLiteral("taskClearDue"));
    dueRow->addWidget(m_clearDue);
    layout->addLayout(dueRow);

    // The box's accepted/rejected signals are not connected, so 作成 only starts submit(); the
    // dialog is closed by accept() after success.
    auto* buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    m_submit = buttons->addButton(QStringLiteral("作成"), QDialogButtonBox::AcceptRole);
    m_submit->setObjectName(QStringLiteral("taskSubmit"));
    m_submit->setDefault(true);
    // Without this, the focused due button would become the default and Enter would open the
    // picker instead of submitting.
    m_dueButton->setAutoDefault(false);
    layout->addWidget(buttons);

    connect(m_title, &QLineEdit::textChanged, this, [this] {
        m_titleCount->setText(QStringLiteral("%1/%2").arg(m_title->text().size()).arg(titleLimit));
    });
    connect(m_detail, &QPlainTextEdit::textChanged, this, &TaskCreateDialog::limitDetail);
    connect(m_dueButton, &QPushButton::clicked, this, &TaskCreateDialog::pickDue);
    connect(m_clearDue, &QToolButton::clicked, this, [this] { setDue(std::nullopt); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // submit() is a coroutine; fireAndForget runs it detached and logs under "[Tasks]" whatever
    // escapes it.
    connect(m_submit, &QPushButton::clicked, this, [this] { fireAndForget(submit(), log); });
    // textChanged does not fire for the initial empty text, so the counter is seeded here.
    m_titleCount->setText(QStringLiteral("0/%1").arg(titleLimit));
    // Seeds the detail counter to "0/2000" through the same path typing uses.
    limitDetail();
    // Shows the "no due" label and hides the clear button.
    setDue(std::nullopt);
    m_title->setFocus();
}

// QPlainTextEdit has no length cap, so input is cut back after the change. For example, pasting
// 2100 characters leaves the first 2000, puts the cursor at the end, and shows "2000/2000". The
// blocker keeps setPlainText from re-entering this slot.
void TaskCreateDialog::limitDetail() {
    QString text = m_detail->toPlainText();
    if (text.size() > detailLimit) {
        const QSignalBlocker block(m_detail);
        text.truncate(detailLimit);
        m_detail->setPlainText(text);
        m_detail->moveCursor(QTextCursor::End);
    }
    m_detailCount->setText(QStringLiteral("%1/%2").arg(text.size()).arg(detailLimit));
}

// Single place that keeps the button label, its accessible name and the clear button's visibility
// in step with m_due.
void TaskCreateDialog::setDue(std::optional<QDateTime> due) {
    m_due = std::move(due);
    m_dueButton->setText(m_due ? m_due->toString(QStringLiteral("yyyy/MM/dd HH:mm"))
                               : QStringLiteral("期限なし"));
    m_dueButton->setAccessibleName(QStringLiteral("期限: ") + m_dueButton->text());
    m_clearDue->setVisible(m_due.has_value());
}

void TaskCreateDialog::pickDue() {
    // The picker starts at the current time, not at an already chosen due.
    auto* picker = new DuePickerDialog(this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Only an accepted pick changes the due; cancelling the picker leaves it as it was.
    connect(picker, &QDialog::accepted, this, [this, picker] { setDue(picker->chosen()); });
    picker->open();
}

// Both buttons stay disabled while the request runs, so Cancel cannot close the dialog mid-request
// and a second 作成 does nothing.
void TaskCreateDialog::setSubmitting(bool submitting) {
    m_submitting = submitting;
    m_submit->setEnabled(!submitting);
    m_cancel->setEnabled(!submitting);
    m_submit->setText(submitting ? QStringLiteral("作成中...") : QStringLiteral("作成"));
}

// Returns without a message if a request is already running, the trimmed title is empty (e.g. "
// "), or no tenant is selected.
QCoro::Task<> TaskCreateDialog::submit() {
    if (m_submitting)
        co_return;
    const QString title = m_title->text().trimmed();
    if (title.isEmpty())
        co_return;
    const auto tenant = m_container.read(currentTenantCodeProvider);
    if (!tenant)
        co_return;
    const QString detail = m_detail->toPlainText().trimmed();
    setSubmitting(true);
    // The dialog may be closed during the await. The guard, plus locals for container and query,
    // let the code after it avoid `this` unless the dialog still exists.
    QPointer<TaskCreateDialog> self(this);
    ProviderContainer& container = m_container;
    const TaskQuery query = m_query;
    try {
        // Arguments, including m_due, are evaluated before the coroutine suspends. An empty
        // trimmed detail is sent as no detail.
        co_await container.read(mobileApiProvider)
            .createTask(*tenant, query.roomId,
                        detail.isEmpty() ? std::nullopt : std::optional<QString>(detail), m_due,
                        title);
    } catch (...) {
        const QString error = describeError(std::current_exception());
        if (self) {
            setSubmitting(false);
            Toast::show(this, QStringLiteral("作成失敗: ") + error);
            Q_EMIT submitFailed(error);
        }
        co_return;
    }
    // The list is refreshed even if the dialog was closed while the request ran.
    container.invalidate(taskListProvider(query));
    if (self) {
        setSubmitting(false);
        // accept() closes the dialog; opened by TaskListScreen with WA_DeleteOnClose, it is then
        // deleted.
        accept();
    }
}

} // namespace velmio
