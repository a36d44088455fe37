#include "screens/shortcuts/shortcut_help_dialog.h"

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
    QKeySequence keys;
    const char* text;
};

// Keys handled by a field or the timeline rather than the frame: listed, not run from here.
QList<FieldKey> fieldKeys() {
    return {
        {QKeySequence(Qt::Key_Up), "空の入力欄で: 自分の最後のメッセージを編集"},
        {QKeySequence(Qt::Key_Escape), "入力欄で: 引用を解除"},
        {QKeySequence(Qt::Key_PageUp), "入力欄で: タイムラインを上へ"},
        {QKeySequence(Qt::Key_PageDown), "入力欄で: タイムラインを下へ"},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), "最初のメッセージへ (過去を読み込みながら)"},
        {QKeySequence(Qt::CTRL | Qt::Key_End), "最新のメッセージへ"},
    };
}

// Every entry reads the same way: the keys, then what they do.
QString entryText(const QKeySequence& keys, const QString& text) {
    return keys.toString(QKeySequence::NativeText) + QStringLiteral("  ") + text;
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
        auto* button = new QPushButton(entryText(action->shortcut(), action->text()), this);
        button->setObjectName(action->objectName());
        button->setAccessibleName(action->text());
        button->setAccessibleDescription(action->shortcut().toString(QKeySequence::NativeText));
        button->setAutoDefault(false);
        // Closed first, so that a switcher opened from here is not stacked on the help.
        connect(button, &QPushButton::clicked, this, [this, target = QPointer<QAction>(action)] {
            accept();
            if (target)
                target->trigger();
        });
        layout->addWidget(button);
    }
    for (const FieldKey& key : fieldKeys()) {
        const QString text = QString::fromUtf8(key.text);
        auto* label = new QLabel(entryText(key.keys, text), this);
        label->setAccessibleName(text);
        label->setAccessibleDescription(key.keys.toString(QKeySequence::NativeText));
        layout->addWidget(label);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(QStringLiteral("閉じる"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace velmio
