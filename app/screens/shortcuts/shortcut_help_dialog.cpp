#include "screens/shortcuts/shortcut_help_dialog.h"

#include "services/preferences/send_key_setting.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

namespace {

struct FixedKey {
    const char* keys;
    const char* text;
};

// Keys handled by a field rather than the frame: shown, not run from here.
constexpr FixedKey fixedKeys[] = {
    {"Ctrl+F", "メッセージを検索"},
    {"↑", "空の入力欄で: 自分の最後のメッセージを編集"},
    {"Esc", "入力欄で: 引用を解除"},
};

} // namespace

ShortcutHelpDialog::ShortcutHelpDialog(const QList<QAction*>& actions, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("shortcutHelp"));
    setWindowTitle(QStringLiteral("キーボードショートカット"));
    setAccessibleName(QStringLiteral("キーボードショートカット"));
    auto* layout = new QVBoxLayout(this);
    for (QAction* action : actions) {
        const QString keys = action->shortcut().toString(QKeySequence::NativeText);
        auto* button = new QPushButton(keys + QStringLiteral("  ") + action->text(), this);
        button->setObjectName(action->objectName());
        button->setAccessibleName(action->text());
        button->setAutoDefault(false);
        // Closed first, so that a switcher opened from here is not stacked on the help.
        connect(button, &QPushButton::clicked, this, [this, target = QPointer<QAction>(action)] {
            accept();
            if (target)
                target->trigger();
        });
        layout->addWidget(button);
    }
    // The send key is the user's choice (read from the preferences); a key that confirms an
    // input method's conversion never sends.
    layout->addWidget(
        new QLabel(SendKeySetting().value() == SendKey::CtrlEnter
                       ? QStringLiteral("Ctrl+Enter  入力欄で: 送信 ( Enter で改行 )")
                       : QStringLiteral("Enter  入力欄で: 送信 ( Shift+Enter で改行 )"),
                   this));
    for (const FixedKey& key : fixedKeys) {
        auto* label = new QLabel(
            QString::fromUtf8(key.keys) + QStringLiteral("  ") + QString::fromUtf8(key.text), this);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("閉じる"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace velmio
