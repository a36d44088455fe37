#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QDialog>

namespace velmio {

// Opens `dialog` window-modal and completes with its result once it is closed, then deletes
// it. The dialog must not delete itself on close: the answer arrives through the event loop
// and would be lost with it. A dialog destroyed with its parent never completes the wait.
inline QCoro::Task<int> runDialog(QDialog* dialog) {
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    dialog->deleteLater();
    co_return result;
}

} // namespace velmio
