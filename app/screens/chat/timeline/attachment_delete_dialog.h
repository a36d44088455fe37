#pragma once

#include <QMessageBox>

namespace velmio {

// Asks before an attachment is removed: "キャンセル" or the red "削除". Opens window-modal
// without blocking and deletes itself when closed; only "削除" emits `confirmed`.
class AttachmentDeleteDialog : public QMessageBox {
    Q_OBJECT
public:
    AttachmentDeleteDialog(const QString& fileName, QWidget* parent);

    QAbstractButton* confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void confirmed();

private:
    QAbstractButton* m_confirm;
};

} // namespace velmio
