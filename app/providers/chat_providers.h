#pragma once

#include "container/service_provider.h"

namespace velmio {

class ImageLoader;

// Pictures inside the timeline (image attachments, link previews): a loader of its own,
// since they are drawn far larger than avatars and would crowd them out of one cache.
extern const ServiceProvider<ImageLoader> timelineImageLoaderProvider;

} // namespace velmio
