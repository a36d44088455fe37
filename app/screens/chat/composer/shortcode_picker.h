#pragma once

#include "screens/chat/composer/picker_list.h"
#include "screens/chat/composer/shortcode_rules.h"

namespace velmio {

// The emoji offered for a shortcode being typed (":ta"): the emoji, its shortcode and its
// Japanese name, one row highlighted.
class ShortcodePicker : public PickerList {
    Q_OBJECT
public:
    explicit ShortcodePicker(QWidget* parent = nullptr);

    void setRows(const QList<shortcode::Suggestion>& rows, int highlighted);
    const QList<shortcode::Suggestion>& rows() const { return m_rows; }

private:
    QList<shortcode::Suggestion> m_rows;
};

} // namespace velmio
