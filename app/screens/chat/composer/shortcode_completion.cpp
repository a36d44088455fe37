/*
 * Ties a field to its emoji picker. update() finds an open shortcode before the caret through
 * openAt and fills the rows from suggestions. show() mirrors the colon position, rows and
 * highlight onto the picker, which is visible only while both a colon and at least one row exist.
 * Keys and clicks then move the highlight or replace the typed shortcode.
 */
#include "screens/chat/composer/shortcode_completion.h"

#include "screens/chat/composer/shortcode_picker.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace velmio {

ShortcodeCompletion::ShortcodeCompletion(QPlainTextEdit* field, ShortcodePicker* picker,
                                         QObject* parent)
    : QObject(parent)
    , m_field(field)
    , m_picker(picker) {
    m_picker->hide();
    connect(m_picker, &PickerList::hovered, this, [this](int index) {
        m_index = index;
        show();
    });
    connect(m_picker, &PickerList::chosen, this, [this](int index) {
        choose(index);
        m_field->setFocus();
    });
}

void ShortcodeCompletion::update() {
    const QTextCursor cursor = m_field->textCursor();
    const QString text = m_field->toPlainText();
    const auto start =
        cursor.hasSelection() ? std::nullopt : shortcode::openAt(text, cursor.position());
    if (!start) {
        close();
        return;
    }
    const QString query = text.mid(*start + 1, cursor.position() - *start - 1);
    const auto rows = shortcode::suggestions(query);
    // The highlight goes back to the top only when the colon moved or the rows changed, so typing
    // that keeps the same rows keeps the user's choice.
    if (start != m_start || rows != m_rows)
        m_index = 0;
    m_start = start;
    m_rows = rows;
    show();
}

void ShortcodeCompletion::close() {
    m_start.reset();
    m_rows.clear();
    m_index = 0;
    show();
}

void ShortcodeCompletion::show() {
    m_picker->setVisible(isOpen());
    if (isOpen())
        m_picker->setRows(m_rows, std::clamp(m_index, 0, int(m_rows.size()) - 1));
}

bool ShortcodeCompletion::handleKey(const QKeyEvent* event, bool composing) {
    if (!isOpen())
        return false;
    const int n = int(m_rows.size());
    switch (event->key()) {
    case Qt::Key_Down:
        // The highlight wraps. With 3 rows, Down from 2 goes to 0, and Up from 0 goes to (0 + 3 -
        // 1) % 3 = 2.
        m_index = (m_index + 1) % n;
        show();
        return true;
    case Qt::Key_Up:
        m_index = (m_index + n - 1) % n;
        show();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is not taken while an input method composes or with Shift, so the field gets the
        // key itself.
        if (composing || event->modifiers().testFlag(Qt::ShiftModifier))
            return false;
        choose(m_index);
        return true;
    default:
        return false;
    }
}

void ShortcodeCompletion::choose(int index) {
    if (!m_start || index < 0 || index >= m_rows.size())
        return;
    const int start = *m_start;
    const QString emoji = m_rows.at(index).emoji;
    QTextCursor cursor = m_field->textCursor();
    const int caret = cursor.position();
    // Closing first clears the state, but the cursor still spans from the colon to the caret. The
    // colon and query are therefore replaced by the emoji, with the caret after it.
    close();
    cursor.setPosition(start);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    cursor.insertText(emoji);
    m_field->setTextCursor(cursor);
}

} // namespace velmio
