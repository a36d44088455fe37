/*
 * Builds a modal dialog with a wrapped explanation and two buttons. "キャンセル" rejects and "ブラウザで DL"
 * accepts, so the caller learns the choice only from `accepted` or `rejected` and starts the
 * download itself.
 */
#include "screens/version/manual_update_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

ManualUpdateDialog::ManualUpdateDialog(QWidget* parent)
    : QDialog(parent) {
    const QString title = QStringLiteral("今回だけ 手動更新が 必要です");
    setObjectName(QStringLiteral("manualUpdateDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        QStringLiteral("お使いの ヴェルミオ は App Sandbox 配下のため、 今回のみ ブラウザ経由で "
                       "DMG を 入れ替えてください。 次回からは このボタンで 自動更新できます。"),
        this);
    text->setObjectName(QStringLiteral("manualUpdateText"));
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close =
        buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("manualUpdateCancel"));
    close->setAccessibleName(QStringLiteral("キャンセル"));
    close->setProperty("role", QStringLiteral("text"));
    QPushButton* download =
        buttons->addButton(QStringLiteral("ブラウザで DL"), QDialogButtonBox::AcceptRole);
    download->setObjectName(QStringLiteral("manualUpdateDownload"));
    download->setAccessibleName(QStringLiteral("ブラウザで DL"));
    download->setProperty("role", QStringLiteral("filled"));
    // As the default button, download is what Enter triggers.
    download->setDefault(true);
    // The clicks are wired straight to `reject` and `accept`, so each button closes the dialog
    // with its own result.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(download, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace velmio
