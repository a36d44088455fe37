#pragma once

#include <QByteArray>
#include <QImage>

namespace velmio {

// Turns downloaded bytes into a picture no larger than `maxSide` on either side, so that
// a huge upload never costs more memory than a small one once decoded. SVG (known by its
// content type or its first bytes) is rendered at that size; any raster format that Qt
// reads is decoded and scaled down, keeping its proportions. Bytes that are no picture
// give a null image.
class PictureDecoder {
public:
    static QImage decode(const QByteArray& bytes, const QByteArray& contentType, int maxSide);
    static bool looksLikeSvg(const QByteArray& bytes, const QByteArray& contentType);

private:
    static QImage renderSvg(const QByteArray& bytes, int maxSide);
    static QImage readRaster(const QByteArray& bytes, int maxSide);
};

} // namespace velmio
