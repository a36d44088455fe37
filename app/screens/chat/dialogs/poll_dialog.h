#pragma once

#include "screens/chat/dialogs/poll_draft.h"

#include <QDialog>
#include <QList>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmio {

// Collects a new poll: a question (at most 200 characters), 2 to 10 options (at most 120
// each) and whether several may be chosen. It makes no request; after "作成" `draft` holds
// the draft. A question or options missing keep it open with a red line saying which. Enter
// in a field presses "作成", never "選択肢を追加".
class PollDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxQuestionLength = 200;
    static constexpr int maxOptionLength = 120;
    static constexpr int minOptions = 2;
    static constexpr int maxOptions = 10;

    explicit PollDialog(QWidget* parent = nullptr);

    std::optional<PollDraft> draft() const { return m_result; }

    QLineEdit* questionField() const { return m_question; }
    QList<QLineEdit*> optionFields() const;
    QList<QLabel*> optionLabels() const;
    QList<QPushButton*> removeButtons() const;
    QPushButton* addOptionButton() const { return m_add; }
    QPushButton* createButton() const { return m_create; }
    QCheckBox* multipleSwitch() const { return m_multiple; }
    QLabel* errorLabel() const { return m_error; }

    void addOption();
    void removeOption(int index);
    void submit();

private:
    struct OptionRow {
        QWidget* row;
        QLabel* label; // stays visible once the field is filled, unlike a placeholder
        QLineEdit* field;
        QLabel* counter;
        QPushButton* remove;
    };

    QLabel* counterFor(QLineEdit* field, int limit);
    void renumber();

    QLineEdit* m_question = nullptr;
    QVBoxLayout* m_optionsLayout = nullptr;
    QList<OptionRow> m_options;
    QPushButton* m_add = nullptr;
    QCheckBox* m_multiple = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_create = nullptr;
    std::optional<PollDraft> m_result;
};

} // namespace velmio
