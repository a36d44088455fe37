/*
 * Decodes downloaded bytes into a bounded QImage. decode rejects empty input or a bound below 1,
 * sends SVG to renderSvg and everything else to readRaster; both give a null image for bytes they
 * cannot read.
 */
#include "services/media/picture_decoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace velmio {

namespace {

QSize fitInside(QSize size, int maxSide) {
    if (size.width() <= maxSide && size.height() <= maxSide)
        return size;
    // Example: 1000×500 with maxSide 256 gives 256×128; a 10000×1 strip would scale to 256×0, and
    // expandedTo keeps it at least 1 pixel high.
    return size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

bool PictureDecoder::looksLikeSvg(const QByteArray& bytes, const QByteArray& contentType) {
    if (contentType.toLower().contains("image/svg"))
        return true;
    // Servers often send SVG as text/plain or octet-stream; its start tells it apart.
    const QByteArray head = bytes.left(1024).trimmed();
    return head.startsWith("<svg") || (head.startsWith("<?xml") && head.contains("<svg"));
}

QImage PictureDecoder::decode(const QByteArray& bytes, const QByteArray& contentType, int maxSide) {
    if (bytes.isEmpty() || maxSide < 1)
        return {};
    if (looksLikeSvg(bytes, contentType))
        return renderSvg(bytes, maxSide);
    return readRaster(bytes, maxSide);
}

QImage PictureDecoder::renderSvg(const QByteArray& bytes, int maxSide) {
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return {};
    QSize size = renderer.defaultSize();
    if (size.isEmpty())
        size = QSize(maxSide, maxSide);
    // Vector pictures are drawn as large as allowed, so they stay sharp when shown big.
    const QSize target = size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

QImage PictureDecoder::readRaster(const QByteArray& bytes, int maxSide) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(fitInside(size, maxSide));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The size is checked again after reading, for a format whose size is not known beforehand or
    // that ignores the scaled size.
    const QSize fitted = fitInside(image.size(), maxSide);
    if (fitted != image.size())
        image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace velmio
