#pragma once

#include "container/service_provider.h"

namespace velmio {

class ImageLoader;

// The one picture loader of the process (avatars, tenant logos), bounded in memory. It
// sends the stored token only to the API's origin. Made on first read, it becomes the
// loader that the avatar and logo widgets use, for as long as the container lives.
extern const ServiceProvider<ImageLoader> imageLoaderProvider;

} // namespace velmio
