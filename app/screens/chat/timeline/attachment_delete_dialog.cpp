#include "screens/chat/timeline/attachment_delete_dialog.h"

#include "screens/chat/timeline/timeline_palette.h"

#include <QPushButton>

namespace velmio {

AttachmentDeleteDialog::AttachmentDeleteDialog(const QString& fileName, QWidget* parent)
    : QMessageBox(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("attachmentDeleteDialog"));
    setWindowTitle(QStringLiteral("添付を削除しますか?"));
    setText(QStringLiteral("添付を削除しますか?"));
    setInformativeText(QStringLiteral("「") + fileName +
                       QStringLiteral("」を削除します。 この操作は元に戻せません。"));
    QPushButton* cancel = addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    QPushButton* confirm = addButton(QStringLiteral("削除"), QMessageBox::DestructiveRole);
    confirm->setStyleSheet(
        QStringLiteral("color: %1;").arg(TimelinePalette::standard().danger.name()));
    setDefaultButton(cancel);
    setEscapeButton(cancel);
    m_confirm = confirm;
    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
        if (button == m_confirm)
            Q_EMIT confirmed();
    });
}

} // namespace velmio
