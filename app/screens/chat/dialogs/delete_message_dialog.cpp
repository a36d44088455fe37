/*
 * Builds the delete confirmation on QMessageBox with a plain-text question and two buttons. Cancel
 * is both the default and the escape button, so Enter or Esc closes it without deleting. The
 * destructive button is kept in m_confirm and tinted with the theme's error colour, and
 * buttonClicked compares each clicked button against it.
 */
#include "screens/chat/dialogs/delete_message_dialog.h"

#include "theme/app_theme.h"

#include <QPushButton>

namespace velmio {

DeleteMessageDialog::DeleteMessageDialog(QWidget* parent)
    : QMessageBox(parent) {
    setObjectName(QStringLiteral("deleteMessageDialog"));
    setWindowTitle(QStringLiteral("メッセージ削除"));
    setAccessibleName(windowTitle());
    setTextFormat(Qt::PlainText);
    setText(QStringLiteral("このメッセージを削除しますか？"));
    QPushButton* cancel = addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    QPushButton* confirm = addButton(QStringLiteral("削除"), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("deleteMessageConfirm"));
    confirm->setStyleSheet(QStringLiteral("color: %1;").arg(appTheme().error.name()));
    setDefaultButton(cancel);
    setEscapeButton(cancel);
    m_confirm = confirm;
    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
        if (button == m_confirm)
            Q_EMIT confirmed();
    });
}

} // namespace velmio
