#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QImage>
#include <QMetaType>

namespace velmio::host {

// The raw picture a notification carries in its "image-data" hint: RGBA rows, 8 bits per
// channel. Sent as pixels, so no file of ours is left behind for the daemon to read.
struct NotificationImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;

    // At most `edge` pixels a side; an empty image gives an empty value.
    static NotificationImage fromImage(const QImage& image, int edge = 128);
    bool isEmpty() const { return data.isEmpty(); }

    static void registerType();
};

QDBusArgument& operator<<(QDBusArgument& argument, const NotificationImage& image);
const QDBusArgument& operator>>(const QDBusArgument& argument, NotificationImage& image);

} // namespace velmio::host

Q_DECLARE_METATYPE(velmio::host::NotificationImage)
