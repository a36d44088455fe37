#pragma once

#include <QByteArray>
#include <QString>

namespace velmio::devserver::server_pictures {

// The pictures the server makes for users (round) and tenants (rounded square), 128 pixels
// wide, in a colour taken from the id: an SVG with a label, or a PNG with a figure (a
// person for a user, a mark for a tenant) for those whose picture is a raster one.
enum class Shape { Round, Square };

QByteArray svg(qint64 id, const QString& label, Shape shape);
QByteArray png(qint64 id, Shape shape);

inline constexpr int side = 128;

} // namespace velmio::devserver::server_pictures
