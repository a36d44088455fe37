#pragma once

#include <QCoroTask>
#include <QDialog>

class QAbstractButton;
class QLabel;

namespace velmio {

// The question before a destructive step: a title, a text, an optional informative line and
// the buttons "キャンセル" and a red confirming button. Only that button confirms; Escape or
// closing the dialog does not. Every text is shown as plain text.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(QWidget* parent, const QString& title, const QString& text,
                  const QString& confirmLabel, const QString& informative = {});

    QString text() const;
    QString informativeText() const;
    QAbstractButton* confirmButton() const { return m_confirm; }
    QAbstractButton* cancelButton() const { return m_cancel; }

    // Shows the dialog over `parent` and completes with true when the user confirmed.
    static QCoro::Task<bool> ask(QWidget* parent, QString title, QString text, QString confirmLabel,
                                 QString informative = {});

private:
    QLabel* addPlainLabel(const QString& objectName, const QString& text);

    QLabel* m_text = nullptr;
    QLabel* m_informative = nullptr;
    QAbstractButton* m_confirm = nullptr;
    QAbstractButton* m_cancel = nullptr;
};

} // namespace velmio
