/*
 * Decodes a picture file into a DecodedImage. isLarge reads only the header's size and compares
 * its pixel count with largePixels. decode reads the whole file with its stored orientation
 * applied and keeps the reader's error when the image is null. decodeInBackground runs decode on
 * the global thread pool and awaits the result through a QPromise's future.
 */
#include "screens/viewer/image_decoder.h"

#include <QCoroFuture>
#include <QFuture>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace velmio {

bool ImageDecoder::isLarge(const QString& path) {
    const QSize size = QImageReader(path).size(); // the header only
    // The product is taken in qint64 so very large headers cannot overflow int. A header that
    // cannot be read gives an invalid size and counts as not large.
    return size.isValid() && qint64(size.width()) * size.height() > largePixels;
}

DecodedImage ImageDecoder::decode(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    DecodedImage decoded{reader.read(), QString()};
    if (decoded.image.isNull())
        decoded.error = reader.errorString();
    return decoded;
}

QCoro::Task<DecodedImage> ImageDecoder::decodeInBackground(QString path) {
    // Shared between the coroutine and the worker lambda, so the promise lives until the worker
    // has added its result and finished.
    auto promise = std::make_shared<QPromise<DecodedImage>>();
    QFuture<DecodedImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        promise->addResult(decode(path));
        promise->finish();
    });
    co_return co_await future;
}

} // namespace velmio
