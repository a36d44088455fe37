/*
 * Builds the poll form and validates it itself rather than through QDialogButtonBox's accept
 * signal. Option rows live in m_options, each a row widget owning its label, field, counter and
 * remove button. addOption and removeOption change that list and then call renumber, which
 * rewrites labels and enables the add and remove buttons from the row count. submit reads the
 * trimmed fields and either shows one error in m_error or stores m_result and accepts.
 */
#include "screens/chat/dialogs/poll_dialog.h"

#include "theme/app_theme.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmio {

namespace {

QString optionLabel(int number) {
    return QStringLiteral("選択肢 ") + QString::number(number);
}

} // namespace

PollDialog::PollDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("pollDialog"));
    setWindowTitle(QStringLiteral("アンケート作成"));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);

    auto* questionLabel = new QLabel(QStringLiteral("質問"), this);
    m_question = new QLineEdit(this);
    m_question->setObjectName(QStringLiteral("pollQuestion"));
    m_question->setAccessibleName(QStringLiteral("質問"));
    m_question->setMaxLength(maxQuestionLength);
    questionLabel->setBuddy(m_question);
    layout->addWidget(questionLabel);
    auto* questionRow = new QHBoxLayout();
    questionRow->addWidget(m_question, 1);
    questionRow->addWidget(counterFor(m_question, maxQuestionLength));
    layout->addLayout(questionRow);

    m_optionsLayout = new QVBoxLayout();
    layout->addLayout(m_optionsLayout);
    m_add = new QPushButton(QStringLiteral("＋ 選択肢を追加"), this);
    m_add->setObjectName(QStringLiteral("pollAddOption"));
    m_add->setAccessibleName(QStringLiteral("選択肢を追加"));
    // A QPushButton in a dialog is otherwise auto-default, and would take Enter once it had been
    // focused.
    m_add->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &PollDialog::addOption);
    layout->addWidget(m_add, 0, Qt::AlignLeft);

    m_multiple = new QCheckBox(QStringLiteral("複数選択を許可"), this);
    m_multiple->setObjectName(QStringLiteral("pollMultiple"));
    layout->addWidget(m_multiple);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("pollError"));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(appTheme().error.name()));
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    layout->addWidget(m_error);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    m_create = buttons->addButton(QStringLiteral("作成"), QDialogButtonBox::AcceptRole);
    m_create->setObjectName(QStringLiteral("pollCreate"));
    m_create->setDefault(true);
    // Submitting may keep the dialog open, so "作成" does not go through accept().
    connect(m_create, &QPushButton::clicked, this, &PollDialog::submit);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Starts with exactly minOptions empty rows; each addOption call moves focus, so focus is put
    // back on the question afterwards.
    for (int i = 0; i < minOptions; ++i)
        addOption();
    m_question->setFocus();
}

// The label is created under the dialog and shows e.g. "0/200" at once; the connection uses the
// counter as its context, so it ends when the counter is deleted. Callers that place it in a row
// reparent it.
QLabel* PollDialog::counterFor(QLineEdit* field, int limit) {
    auto* counter = new QLabel(this);
    counter->setProperty("role", QStringLiteral("muted"));
    auto update = [counter, field, limit] {
        counter->setText(QStringLiteral("%1/%2").arg(field->text().size()).arg(limit));
    };
    connect(field, &QLineEdit::textChanged, counter, update);
    update();
    return counter;
}

QList<QLineEdit*> PollDialog::optionFields() const {
    QList<QLineEdit*> fields;
    for (const auto& option : m_options)
        fields << option.field;
    return fields;
}

QList<QLabel*> PollDialog::optionLabels() const {
    QList<QLabel*> labels;
    for (const auto& option : m_options)
        labels << option.label;
    return labels;
}

QList<QPushButton*> PollDialog::removeButtons() const {
    QList<QPushButton*> buttons;
    for (const auto& option : m_options)
        buttons << option.remove;
    return buttons;
}

void PollDialog::addOption() {
    // At maxOptions the call does nothing; renumber has already disabled m_add by then.
    if (m_options.size() >= maxOptions)
        return;
    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(row);
    // Wide enough for the two-digit numbers, so that the fields line up.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(optionLabel(maxOptions)));
    auto* field = new QLineEdit(row);
    field->setMaxLength(maxOptionLength);
    label->setBuddy(field);
    auto* counter = counterFor(field, maxOptionLength);
    // Reparented so that deleting the row deletes its counter too.
    counter->setParent(row);
    auto* remove = new QPushButton(QStringLiteral("×"), row);
    remove->setAutoDefault(false);
    rowLayout->addWidget(label);
    rowLayout->addWidget(field, 1);
    rowLayout->addWidget(counter);
    rowLayout->addWidget(remove);
    m_optionsLayout->addWidget(row);
    m_options.append({row, label, field, counter, remove});
    // The row pointer, not an index, is captured because removals shift indices; the loop finds
    // the row's current position.
    connect(remove, &QPushButton::clicked, this, [this, row] {
        for (int i = 0; i < m_options.size(); ++i) {
            if (m_options.at(i).row == row)
                removeOption(i);
        }
    });
    renumber();
    field->setFocus();
}

void PollDialog::removeOption(int index) {
    // At or below minOptions, and for any index out of range, nothing is removed.
    if (m_options.size() <= minOptions || index < 0 || index >= m_options.size())
        return;
    // Taken out of the list before renumbering, so labels stay contiguous: removing index 1 of
    // three rows turns the old "選択肢 3" into "選択肢 2".
    const OptionRow option = m_options.takeAt(index);
    option.row->hide();
    option.row->deleteLater(); // its button may be the one being clicked
    renumber();
}

void PollDialog::renumber() {
    for (int i = 0; i < m_options.size(); ++i) {
        const QString label = optionLabel(i + 1);
        m_options.at(i).label->setText(label);
        m_options.at(i).field->setAccessibleName(label);
        m_options.at(i).remove->setAccessibleName(label + QStringLiteral(" を削除"));
        m_options.at(i).remove->setToolTip(m_options.at(i).remove->accessibleName());
        // Remove buttons are enabled only above minOptions: with two rows both are disabled, with
        // three all are enabled.
        m_options.at(i).remove->setEnabled(m_options.size() > minOptions);
    }
    m_add->setEnabled(m_options.size() < maxOptions);
}

void PollDialog::submit() {
    const QString question = m_question->text().trimmed();
    QStringList options;
    for (const auto& option : m_options) {
        const QString text = option.field->text().trimmed();
        // Blank option fields are skipped, so three fields with one left empty still give two
        // options.
        if (!text.isEmpty())
            options << text;
    }
    QString error;
    // The question is checked first, so only one message is shown at a time; an earlier message
    // stays until a later submit replaces it.
    if (question.isEmpty())
        error = QStringLiteral("質問を入力してください");
    else if (options.size() < minOptions)
        error = QStringLiteral("選択肢を2つ以上入力してください");
    if (!error.isEmpty()) {
        m_error->setText(error);
        m_error->show();
        return;
    }
    // m_result is set only here, before accept(), so draft() is filled once exec() returns
    // Accepted.
    m_result = PollDraft{question, options, m_multiple->isChecked()};
    accept();
}

} // namespace velmio
