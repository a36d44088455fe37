/*
 * Builds the confirmation box for removing an attachment. The title, the text and the quoted file
 * name are all plain text. One cancel button is chosen by both Enter and Escape, and one
 * destructive button is coloured with the theme's danger colour. Only a click on that destructive
 * button emits `confirmed`.
 */
#include "screens/chat/timeline/attachment_delete_dialog.h"

#include "theme/app_theme.h"

#include <QLabel>
#include <QPushButton>

namespace velmio {

AttachmentDeleteDialog::AttachmentDeleteDialog(const QString& fileName, QWidget* parent)
    : QMessageBox(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("attachmentDeleteDialog"));
    setWindowTitle(QStringLiteral("添付を削除しますか?"));
    setTextFormat(Qt::PlainText);
    setText(QStringLiteral("添付を削除しますか?"));
    setInformativeText(QStringLiteral("「") + fileName +
                       QStringLiteral("」を削除します。 この操作は元に戻せません。"));
    // The file name is the sender's text: never rich text, never a link that opens.
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        // When no child carries that object name, this block is skipped and the informative label
        // keeps its own settings.
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
    }
    QPushButton* cancel = addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    QPushButton* confirm = addButton(QStringLiteral("削除"), QMessageBox::DestructiveRole);
    confirm->setStyleSheet(QStringLiteral("color: %1;").arg(appTheme().timeline.danger.name()));
    // Cancel is both the default and the escape button, so neither Enter nor Escape confirms the
    // deletion.
    setDefaultButton(cancel);
    setEscapeButton(cancel);
    m_confirm = confirm;
    // The stored pointer decides, not the button's role; any other button closes the box without
    // the signal.
    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
        if (button == m_confirm)
            Q_EMIT confirmed();
    });
}

} // namespace velmio
