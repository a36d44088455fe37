/*
 * Hands out one default palette, made on first use and shared.
 */
#include "screens/chat/timeline/timeline_palette.h"

namespace velmio {

const TimelinePalette& TimelinePalette::standard() {
    static const TimelinePalette palette;
    return palette;
}

} // namespace velmio
