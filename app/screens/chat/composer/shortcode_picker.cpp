/*
 * Labels each suggestion with its emoji, :code: and name joined by three spaces, leaving out empty
 * parts, and re-highlights on every call.
 */
#include "screens/chat/composer/shortcode_picker.h"

namespace velmio {

namespace {

QString labelOf(const shortcode::Suggestion& row) {
    QStringList parts{row.emoji};
    if (!row.code.isEmpty())
        parts << u':' + row.code + u':';
    if (!row.name.isEmpty())
        parts << row.name;
    return parts.join(QStringLiteral("   "));
}

} // namespace

ShortcodePicker::ShortcodePicker(QWidget* parent)
    : PickerList(QStringLiteral("shortcodePicker"), QStringLiteral("絵文字候補"), parent) {}

void ShortcodePicker::setRows(const QList<shortcode::Suggestion>& rows, int highlighted) {
    // The items are rebuilt only when the rows differ, so moving the highlight keeps them. The
    // accessible text is the name and code, or the code alone when there is no name.
    if (rows != m_rows) {
        m_rows = rows;
        clear();
        for (const auto& row : rows) {
            auto* item = new QListWidgetItem(labelOf(row), this);
            item->setData(Qt::AccessibleTextRole,
                          row.name.isEmpty() ? row.code : row.name + u' ' + row.code);
        }
    }
    highlight(highlighted);
}

} // namespace velmio
