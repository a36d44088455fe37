#include "screens/shortcuts/shortcut_help_dialog.h"

#include "services/preferences/send_key_setting.h"
#include "widgets/heading_label.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

namespace {

struct FieldKey {
    QString keys;
    QString text;
};

QString keysText(const QKeySequence& keys) {
    return keys.toString(QKeySequence::NativeText);
}

// An action's keys, the first two when it has more (Ctrl+= / Ctrl++).
QString keysText(const QAction& action) {
    QStringList texts;
    for (const QKeySequence& keys : action.shortcuts().mid(0, 2))
        texts.append(keysText(keys));
    return texts.join(QStringLiteral(" / "));
}

// Keys handled by a field or the timeline rather than the frame: listed, not run from here.
// The send key is the user's choice; a key that confirms an input method's conversion never
// sends.
QList<FieldKey> fieldKeys(SendKey sendKey) {
    const bool ctrl = sendKey == SendKey::CtrlEnter;
    return {
        {ctrl ? QStringLiteral("Ctrl+Enter") : QStringLiteral("Enter"),
         ctrl ? QStringLiteral("入力欄で: 送信 ( Enter で改行 )")
              : QStringLiteral("入力欄で: 送信 ( Shift+Enter で改行 )")},
        {keysText(Qt::Key_Up), QStringLiteral("空の入力欄で: 自分の最後のメッセージを編集")},
        {keysText(Qt::Key_Escape), QStringLiteral("入力欄で: 引用を解除")},
        {keysText(Qt::Key_PageUp), QStringLiteral("入力欄で: タイムラインを上へ")},
        {keysText(Qt::Key_PageDown), QStringLiteral("入力欄で: タイムラインを下へ")},
        {keysText(Qt::CTRL | Qt::Key_Home),
         QStringLiteral("最初のメッセージへ (過去を読み込みながら)")},
        {keysText(Qt::CTRL | Qt::Key_End), QStringLiteral("最新のメッセージへ")},
    };
}

// Every entry reads the same way: the keys, then what they do.
QString entryText(const QString& keys, const QString& text) {
    return keys + QStringLiteral("  ") + text;
}

} // namespace

ShortcutHelpDialog::ShortcutHelpDialog(const QList<QAction*>& actions, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("shortcutHelp"));
    setWindowTitle(QStringLiteral("キーボードショートカット"));
    setAccessibleName(QStringLiteral("キーボードショートカット"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new HeadingLabel(QStringLiteral("キーボードショートカット"), this));
    for (QAction* action : actions) {
        auto* button = new QPushButton(entryText(keysText(*action), action->text()), this);
        button->setObjectName(action->objectName());
        button->setAccessibleName(action->text());
        button->setAccessibleDescription(keysText(*action));
        button->setAutoDefault(false);
        // Closed first, so that a switcher opened from here is not stacked on the help.
        connect(button, &QPushButton::clicked, this, [this, target = QPointer<QAction>(action)] {
            accept();
            if (target)
                target->trigger();
        });
        layout->addWidget(button);
    }
    for (const FieldKey& key : fieldKeys(SendKeySetting().value())) {
        auto* label = new QLabel(entryText(key.keys, key.text), this);
        label->setAccessibleName(key.text);
        label->setAccessibleDescription(key.keys);
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("閉じる"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace velmio
