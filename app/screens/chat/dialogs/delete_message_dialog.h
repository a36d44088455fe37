#pragma once

#include <QMessageBox>

namespace velmio {

// Asks before a message is deleted: "キャンセル" or the red "削除". Window-modal, without
// blocking; only "削除" emits `confirmed`.
class DeleteMessageDialog : public QMessageBox {
    Q_OBJECT
public:
    explicit DeleteMessageDialog(QWidget* parent);

    QAbstractButton* confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void confirmed();

private:
    QAbstractButton* m_confirm = nullptr;
};

} // namespace velmio
