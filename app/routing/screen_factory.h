#pragma once

#include "routing/router_view.h"

namespace velmio {

class AppRouter;
class ProviderContainer;

// Builds the screen of each route and the shell around the signed-in ones.
RouterView::Factory makeScreenFactory(ProviderContainer& container, AppRouter* router);

} // namespace velmio
