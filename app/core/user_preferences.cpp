/*
 * Builds a QSettings keyed by organisation and program name, and uses the program name for both
 * when no organisation is set.
 */
#include "core/user_preferences.h"

#include <QCoreApplication>

namespace velmio {

std::unique_ptr<QSettings> userPreferences() {
    const QString program = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    return std::make_unique<QSettings>(organisation.isEmpty() ? program : organisation, program);
}

} // namespace velmio
