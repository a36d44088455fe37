#pragma once

#include <QString>

namespace velmio {

// The machine's identifier as sign-in sends it; "macos-unknown" when the platform has none.
QString machineDeviceId();

// A fresh id of one running copy: 32 lowercase hex characters from 16 secure random bytes.
QString newRunDeviceId();

} // namespace velmio
