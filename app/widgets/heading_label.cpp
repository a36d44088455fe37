/*
 * A label whose accessible role is Heading and whose accessible name is its starting text.
 */
#include "widgets/heading_label.h"

#include "widgets/accessible_role.h"

namespace velmio {

HeadingLabel::HeadingLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setAccessibleRole(this, QAccessible::Heading);
    setAccessibleName(text);
}

} // namespace velmio
