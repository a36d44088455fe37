#include "api/server_pictures.h"

#include "api/png_encoder.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace velmio::devserver::server_pictures {

namespace {

struct Rgb {
    int r, g, b;
};

const Rgb palette[] = {{0x4f, 0x7c, 0xac}, {0xc0, 0x39, 0x2b}, {0x16, 0xa0, 0x85},
                       {0x8e, 0x44, 0xad}, {0xd3, 0x54, 0x00}, {0x2c, 0x3e, 0x50}};

Rgb colourOf(qint64 id) {
    return palette[static_cast<std::size_t>(id) % std::size(palette)];
}

// How much of the pixel at (x, y) lies inside a disc: 1 inside, 0 outside, a smooth
// edge one pixel wide in between.
double disc(double x, double y, double cx, double cy, double radius) {
    const double distance = std::hypot(x - cx, y - cy);
    return std::clamp(radius - distance + 0.5, 0.0, 1.0);
}

double roundedSquare(double x, double y, double radius) {
    const double inner = side / 2.0 - radius;
    const double dx = std::max(std::abs(x - side / 2.0) - inner, 0.0);
    const double dy = std::max(std::abs(y - side / 2.0) - inner, 0.0);
    return std::clamp(radius - std::hypot(dx, dy) + 0.5, 0.0, 1.0);
}

// The figure drawn in white over the background: head and shoulders for a person, a ring
// for a tenant.
double figure(double x, double y, Shape shape) {
    if (shape == Shape::Round) {
        const double head = disc(x, y, 64, 50, 22);
        // Shoulders: the top of a wide ellipse rising from the bottom edge.
        const double ex = (x - 64) / 44.0, ey = (y - 124) / 42.0;
        const double shoulders = std::clamp((1.0 - std::hypot(ex, ey)) * 42.0 + 0.5, 0.0, 1.0);
        return std::max(head, shoulders);
    }
    return std::max(0.0, disc(x, y, 64, 64, 36) - disc(x, y, 64, 64, 22));
}

} // namespace

QByteArray svg(qint64 id, const QString& label, Shape shape) {
    const Rgb c = colourOf(id);
    const QString fill = QStringLiteral("#%1%2%3")
                             .arg(c.r, 2, 16, QLatin1Char('0'))
                             .arg(c.g, 2, 16, QLatin1Char('0'))
                             .arg(c.b, 2, 16, QLatin1Char('0'));
    const QString outline =
        shape == Shape::Round
            ? QStringLiteral("<circle cx=\"64\" cy=\"64\" r=\"64\" fill=\"%1\"/>")
            : QStringLiteral("<rect width=\"128\" height=\"128\" rx=\"24\" fill=\"%1\"/>");
    const QString text =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\""
            " viewBox=\"0 0 128 128\">%1<text x=\"64\" y=\"82\" font-size=\"52\""
            " font-family=\"sans-serif\" text-anchor=\"middle\" fill=\"#fff\">%2</text></svg>")
            .arg(outline.arg(fill), label.toHtmlEscaped());
    return text.toUtf8();
}

QByteArray png(qint64 id, Shape shape) {
    const Rgb c = colourOf(id);
    QByteArray pixels;
    pixels.reserve(side * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double inside =
                shape == Shape::Round ? disc(px, py, 64, 64, 64) : roundedSquare(px, py, 24);
            // A gentle vertical shade, lighter at the top, as a photo's backdrop.
            const double shade = 1.15 - 0.3 * py / side;
            const double white = figure(px, py, shape) * 0.9;
            const auto channel = [&](int base) {
                const double value = std::min(255.0, base * shade) * (1 - white) + 255 * white;
                return static_cast<char>(std::clamp(int(value), 0, 255));
            };
            pixels += channel(c.r);
            pixels += channel(c.g);
            pixels += channel(c.b);
            pixels += static_cast<char>(int(inside * 255));
        }
    }
    return encodePng(side, side, pixels, true);
}

} // namespace velmio::devserver::server_pictures
