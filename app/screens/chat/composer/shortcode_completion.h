#pragma once

#include "screens/chat/composer/shortcode_rules.h"

#include <QObject>

#include <optional>

class QKeyEvent;
class QPlainTextEdit;

namespace velmio {

class ShortcodePicker;

// Completes emoji shortcodes in a text field: ":" and two more characters open the picker of
// matching shortcodes and names; the arrow keys move its highlight, Enter (not while an input
// method composes) or a click puts the emoji itself in place of what was typed, Escape closes it.
class ShortcodeCompletion : public QObject {
    Q_OBJECT
public:
    ShortcodeCompletion(QPlainTextEdit* field, ShortcodePicker* picker, QObject* parent);

    // Looks at the text before the caret again (after any change of the field).
    void update();
    void close();
    bool isOpen() const { return m_start.has_value() && !m_rows.isEmpty(); }
    int index() const { return m_index; }
    const QList<shortcode::Suggestion>& rows() const { return m_rows; }
    // The picker's keys while it is open; true when the key was taken.
    bool handleKey(const QKeyEvent* event, bool composing);
    void choose(int index);

private:
    void show();

    QPlainTextEdit* m_field;
    ShortcodePicker* m_picker;
    std::optional<int> m_start;
    QList<shortcode::Suggestion> m_rows;
    int m_index = 0;
};

} // namespace velmio
