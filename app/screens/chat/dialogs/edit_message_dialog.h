#pragma once

#include <QDialog>

#include <optional>

class QPlainTextEdit;

namespace velmio {

// Edits a message's text: one field pre-filled with the body, "キャンセル" and "保存".
// `editedText` is the trimmed text after "保存", none otherwise.
class EditMessageDialog : public QDialog {
    Q_OBJECT
public:
    EditMessageDialog(const QString& body, QWidget* parent = nullptr);

    QPlainTextEdit* field() const { return m_field; }
    std::optional<QString> editedText() const;

private:
    QPlainTextEdit* m_field = nullptr;
};

} // namespace velmio
