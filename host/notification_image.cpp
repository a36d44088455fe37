/*
 * Turns a QImage into the raw pixel block a notification sends and lets Qt D-Bus marshal it as one
 * structure. fromImage scales the picture down and copies its RGBA bytes. registerType has to run
 * before a NotificationImage is put into a D-Bus argument. After that, the two stream operators
 * write and read the seven fields in one fixed order.
 */
#include "notification_image.h"

#include <QDBusMetaType>

namespace velmio::host {

NotificationImage NotificationImage::fromImage(const QImage& image, int edge) {
    if (image.isNull())
        return {};
    QImage scaled = image;
    // Only shrinks, keeping the aspect ratio: with edge 128, a 512x256 picture becomes 128x64, and
    // a 100x50 picture stays as it is.
    if (image.width() > edge || image.height() > edge)
        scaled = image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage rgba = scaled.convertToFormat(QImage::Format_RGBA8888);
    NotificationImage result;
    result.width = rgba.width();
    result.height = rgba.height();
    // The stored row length in bytes, so a reader steps rows by this and not by width times four.
    result.rowStride = static_cast<int>(rgba.bytesPerLine());
    // Copies all height times rowStride bytes, so the result does not depend on the temporary rgba
    // image.
    result.data = QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
    return result;
}

void NotificationImage::registerType() {
    qDBusRegisterMetaType<NotificationImage>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image) {
    argument.beginStructure();
    // This order is the wire layout; operator>> below must read the fields in exactly the same
    // order.
    argument << image.width << image.height << image.rowStride << image.hasAlpha
             << image.bitsPerSample << image.channels << image.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image) {
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >>
        image.bitsPerSample >> image.channels >> image.data;
    argument.endStructure();
    return argument;
}

} // namespace velmio::host
