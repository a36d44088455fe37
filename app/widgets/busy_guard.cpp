/*
 * Disables the given controls that are enabled and shows the indicator, then undoes both when
 * destroyed, enabling only the controls it disabled itself.
 */
#include "widgets/busy_guard.h"

namespace velmio {

BusyGuard::BusyGuard(const QList<QWidget*>& controls, QWidget* indicator)
    : m_indicator(indicator) {
    for (QWidget* control : controls) {
        // Only what this guard disabled is enabled again afterwards.
        if (control && control->isEnabled()) {
            control->setEnabled(false);
            m_controls.append(control);
        }
    }
    // A null indicator is allowed: nothing is then shown or hidden.
    if (indicator)
        indicator->show();
}

BusyGuard::~BusyGuard() {
    for (const QPointer<QWidget>& control : m_controls) {
        if (control)
            control->setEnabled(true);
    }
    if (m_indicator)
        m_indicator->hide();
}

} // namespace velmio
