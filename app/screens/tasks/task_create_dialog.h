#pragma once

#include "models/task_query.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace velmio {

class ProviderContainer;

// "タスク追加": a title (up to 200 characters), an optional detail (up to 2000) and an
// optional due time. Creating refreshes the list it was opened from and closes the dialog;
// a failure is reported and the input stays.
class TaskCreateDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int titleLimit = 200;
    static constexpr int detailLimit = 2000;

    TaskCreateDialog(ProviderContainer& container, TaskQuery openedFrom, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* detailField() const { return m_detail; }
    QPushButton* dueButton() const { return m_dueButton; }
    QToolButton* clearDueButton() const { return m_clearDue; }
    QPushButton* submitButton() const { return m_submit; }
    std::optional<QDateTime> due() const { return m_due; }
    void setDue(std::optional<QDateTime> due);
    bool isSubmitting() const { return m_submitting; }

    QCoro::Task<> submit();

Q_SIGNALS:
    void submitFailed(const QString& error);

private:
    void pickDue();
    void limitDetail();
    void setSubmitting(bool submitting);

    ProviderContainer& m_container;
    TaskQuery m_query;
    QLineEdit* m_title = nullptr;
    QLabel* m_titleCount = nullptr;
    QPlainTextEdit* m_detail = nullptr;
    QLabel* m_detailCount = nullptr;
    QPushButton* m_dueButton = nullptr;
    QToolButton* m_clearDue = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_submit = nullptr;
    std::optional<QDateTime> m_due;
    bool m_submitting = false;
};

} // namespace velmio
