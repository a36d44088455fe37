/*
 * Defines the narrow-layout flag, which is off unless set.
 */
#include "shell/narrow_layout.h"

namespace velmio {

const StateProvider<bool> narrowLayoutProvider(false);

} // namespace velmio
