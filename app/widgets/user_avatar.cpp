/*
 * Draws a round avatar: the loaded picture cropped to a circle, or else the name's initial on a
 * background colour, with an optional presence dot at the lower right. setOptions stores the name
 * and size and requests the picture. The static paint works from the options and a picture alone,
 * so it can draw onto any painter as well as serving paintEvent. The picture comes from the shared
 * image loader, and a late answer for an address that is no longer set is dropped.
 */
#include "widgets/user_avatar.h"

#include "services/media/image_loader.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmio {

namespace {

// The centred square of a picture, so that a wide or tall one fills the circle undistorted.
QRectF coveringSource(QSize size) {
    // For example, a 300×200 picture gives a source at x 50, y 0 with side 200.
    const qreal side = std::min(size.width(), size.height());
    return {(size.width() - side) / 2, (size.height() - side) / 2, side, side};
}

} // namespace

UserAvatar::UserAvatar(Options options, QWidget* parent)
    : QWidget(parent) {
    setOptions(std::move(options));
}

void UserAvatar::setOptions(Options options) {
    // This is compared before the move, while m_options still holds the old address. A null
    // picture forces a new request even for the same address.
    const bool samePicture = options.avatarUrl == m_options.avatarUrl && !m_picture.isNull();
    m_options = std::move(options);
    setAccessibleName(m_options.name);
    // One extra pixel: the presence dot overlaps the circle's edge by 1.
    setFixedSize(m_options.size + 1, m_options.size + 1);
    // Rebuilds with the same address keep the picture they have, so nothing flickers.
    if (!samePicture)
        requestPicture();
    update();
}

void UserAvatar::requestPicture() {
    // Clearing the picture first means an empty address or a missing loader shows the initial.
    m_picture = QPixmap();
    ImageLoader* loader = ImageLoader::shared();
    if (!loader || m_options.avatarUrl.isEmpty())
        return;
    const QUrl url(m_options.avatarUrl);
    // Until the picture arrives, or when it cannot be loaded, the initial shows.
    m_picture = loader->request(url, this, [this, url](const QPixmap& picture) {
        // The answer is dropped if setOptions has since switched to another address.
        if (QUrl(m_options.avatarUrl) != url)
            return;
        m_picture = picture;
        update();
    });
}

QString UserAvatar::initialFor(const QString& name, const std::optional<QString>& override) {
    if (override)
        return *override;
    if (name.isEmpty())
        return QStringLiteral("?");
    // A name that starts with a surrogate pair keeps both halves, so the initial is never half of
    // a character.
    const bool pair =
        name.size() >= 2 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate();
    return name.left(pair ? 2 : 1);
}

qreal UserAvatar::dotDiameter(int size) {
    // The dot is 32% of the size, held between 9 and 14. For example, 24 gives 9 (from 7.68), 36
    // gives 11.52 and 56 gives 14.
    return std::clamp(0.32 * size, 9.0, 14.0);
}

qreal UserAvatar::ringWidth(int size) {
    return size <= 24 ? 1.5 : 2.0;
}

QSize UserAvatar::sizeHint() const {
    return {m_options.size + 1, m_options.size + 1};
}

void UserAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QPointF(0, 0), m_options, m_picture);
}

void UserAvatar::paint(QPainter& painter, const QPointF& topLeft, const Options& options,
                       const QPixmap& picture) {
    // Saving and restoring returns the caller's painter to its earlier state.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal size = options.size;
    const QRectF circle(topLeft, QSizeF(size, size));

    if (!picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(circle, picture, coveringSource(picture.size()));
        // Clipping is turned off so that the presence dot can extend past the circle.
        painter.setClipping(false);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(options.background);
        painter.drawEllipse(circle);
        QFont font = painter.font();
        font.setBold(true);
        // An override initial is drawn larger, at 55% of the size against 42%, and never below 1
        // pixel.
        font.setPixelSize(std::max(1, int(size * (options.initialOverride ? 0.55 : 0.42))));
        painter.setFont(font);
        painter.setPen(options.textColor);
        painter.drawText(circle, Qt::AlignCenter,
                         initialFor(options.name, options.initialOverride));
    }

    if (options.online || options.away) {
        const qreal dot = dotDiameter(options.size);
        // The dot's lower-right corner sits at size + 1, on the extra pixel the widget reserves.
        // For example, at size 32 the dot is 10.24 wide and spans 22.76 to 33.
        const QRectF dotRect(topLeft.x() + size + 1 - dot, topLeft.y() + size + 1 - dot, dot, dot);
        const AvatarPalette& colours = appTheme().avatar;
        painter.setPen(QPen(options.ringColor, ringWidth(options.size)));
        // Away takes precedence when both away and online are set.
        painter.setBrush(options.away ? colours.away : colours.online);
        // Insetting by half the ring width keeps the stroke inside the dot's square.
        const qreal inset = ringWidth(options.size) / 2;
        painter.drawEllipse(dotRect.adjusted(inset, inset, -inset, -inset));
    }
    painter.restore();
}

} // namespace velmio
