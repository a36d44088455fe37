#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

namespace velmio {

struct DecodedImage {
    QImage image;  // null when the picture could not be read
    QString error; // then the reader's reason
};

// Reads a picture file for the viewer, turned upright as its camera meant. A large picture
// (by the size its header gives) is decoded on a worker thread so the window stays live.
class ImageDecoder {
public:
    static constexpr qint64 largePixels = 4'000'000;

    static bool isLarge(const QString& path);
    static DecodedImage decode(const QString& path);
    static QCoro::Task<DecodedImage> decodeInBackground(QString path);
};

} // namespace velmio
