#pragma once

#include "container/state_provider.h"

namespace velmio {

// Whether the home shell keeps its narrow layout at any width (the program's "--narrow",
// for people who tile their windows narrow). The window never gets narrower than the
// desktop shell needs, so without it the narrow layout would never show here.
extern const StateProvider<bool> narrowLayoutProvider;

} // namespace velmio
