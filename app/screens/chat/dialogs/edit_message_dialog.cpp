/*
 * Builds the message editor as a QDialog: a plain-text field pre-filled with the body, above a
 * button box whose accept and reject roles end the dialog through accept() and reject().
 * editedText reads the dialog's result afterwards, so it is meant to be called once exec() or
 * done() has run.
 */
#include "screens/chat/dialogs/edit_message_dialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr int fieldWidth = 480;
constexpr int minLines = 3;
constexpr int maxLines = 10;

} // namespace

EditMessageDialog::EditMessageDialog(const QString& body, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("editMessageDialog"));
    setWindowTitle(QStringLiteral("メッセージを編集"));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("editMessageField"));
    m_field->setAccessibleName(QStringLiteral("メッセージ"));
    // Tab leaves the field for the buttons instead of typing a tab character.
    m_field->setTabChangesFocus(true);
    m_field->setPlainText(body);
    const int line = m_field->fontMetrics().lineSpacing();
    // Height is counted in whole lines plus the frame and document margin on both sides; e.g.
    // 17-pixel lines, a 1-pixel frame and a 4-pixel margin give 10 extra, so 61 to 180 pixels.
    const int frame = 2 * (m_field->frameWidth() + int(m_field->document()->documentMargin()));
    m_field->setFixedWidth(fieldWidth);
    m_field->setMinimumHeight(minLines * line + frame);
    m_field->setMaximumHeight(maxLines * line + frame);
    layout->addWidget(m_field);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    QPushButton* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("editMessageSave"));
    save->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_field->setFocus();
}

// Until the dialog has been accepted its result is not Accepted, so this gives none; the kept text
// may be empty after trimming.
std::optional<QString> EditMessageDialog::editedText() const {
    if (QDialog::result() != QDialog::Accepted)
        return std::nullopt;
    return m_field->toPlainText().trimmed();
}

} // namespace velmio
