#pragma once

#include "container/service_provider.h"

namespace velmio {

class PresenceReporter;

// The idle detector wired to presence: each change of the idle flag sets the real-time
// away status and is reported to the server, as is the state right after creation and
// every minute. The away status goes to the current session's connection. Disposed with
// the container.
extern const ServiceProvider<PresenceReporter> idleDetectorProvider;

} // namespace velmio
