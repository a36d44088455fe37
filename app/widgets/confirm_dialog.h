#pragma once

#include <QCoroTask>
#include <QDialog>

namespace velmio {

// The question before a destructive step: a title, a text and the buttons "キャンセル" and a
// red confirming button. Only that button confirms; Escape or closing the dialog does not.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(QWidget* parent, const QString& title, const QString& text,
                  const QString& confirmLabel);

    // Shows the dialog over `parent` and completes with true when the user confirmed.
    static QCoro::Task<bool> ask(QWidget* parent, QString title, QString text,
                                 QString confirmLabel);
};

} // namespace velmio
