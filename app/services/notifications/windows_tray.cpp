/*
 * Holds the one process-wide tray instance, created on the first call.
 */
#include "services/notifications/windows_tray.h"

namespace velmio {

WindowsTray& WindowsTray::instance() {
    static WindowsTray tray;
    return tray;
}

} // namespace velmio
