/*
 * Builds the help text as padded lines whose first two follow the send-key setting. It shows them
 * in a dialog with a selectable monospace label and a single close button.
 */
#include "screens/chat/composer/shortcuts_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

QStringList ShortcutsDialog::lines(SendKey sendKey) {
    // When Ctrl+Enter sends, plain Enter breaks the line; otherwise Enter sends and Shift+Enter
    // breaks it.
    const bool ctrl = sendKey == SendKey::CtrlEnter;
    return {
        ctrl ? QStringLiteral("Ctrl + Enter      メッセージ送信 ( デスクトップ )")
             : QStringLiteral("Enter             メッセージ送信 ( デスクトップ )"),
        ctrl ? QStringLiteral("Enter             改行") : QStringLiteral("Shift + Enter     改行"),
        QStringLiteral("@                 メンション候補"),
        QStringLiteral("/me <text>        アクション形式の発言"),
        QStringLiteral("/shrug [text]     ¯\\_(ツ)_/¯ を付ける"),
        QStringLiteral("/dnd <分>          おやすみモード ON"),
        QStringLiteral("/dnd off          おやすみモード OFF"),
        QStringLiteral("/shortcuts        このヘルプ"),
    };
}

ShortcutsDialog::ShortcutsDialog(QWidget* parent, SendKey sendKey)
    : QDialog(parent) {
    setObjectName(QStringLiteral("shortcutsDialog"));
    setWindowTitle(QStringLiteral("キーボードショートカット"));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);
    auto* body = new QLabel(lines(sendKey).join(u'\n'), this);
    // Plain text keeps characters such as < literal, and the fixed font keeps the padded columns
    // aligned.
    body->setTextFormat(Qt::PlainText);
    body->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    body->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    layout->addWidget(body);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::AcceptRole);
    // As the default button, it lets Enter close the dialog through accepted and accept().
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace velmio
