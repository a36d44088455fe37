#pragma once

#include <QByteArray>

namespace velmio::devserver {

// Writes a PNG file without an image library (the server links no GUI module): 8 bits per
// channel, no interlace. `pixels` holds the rows top to bottom, 3 bytes per pixel (RGB) or
// 4 (RGBA) as `withAlpha` says.
QByteArray encodePng(int width, int height, const QByteArray& pixels, bool withAlpha);

} // namespace velmio::devserver
