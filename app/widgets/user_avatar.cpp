#include "widgets/user_avatar.h"

#include "services/media/image_loader.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmio {

namespace {

const QColor awayColour{0xFFFBBF24};
const QColor onlineColour{0xFF22C55E};

// The centred square of a picture, so that a wide or tall one fills the circle undistorted.
QRectF coveringSource(QSize size) {
    const qreal side = std::min(size.width(), size.height());
    return {(size.width() - side) / 2, (size.height() - side) / 2, side, side};
}

} // namespace

UserAvatar::UserAvatar(Options options, QWidget* parent)
    : QWidget(parent) {
    setOptions(std::move(options));
}

void UserAvatar::setOptions(Options options) {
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
    m_picture = QPixmap();
    ImageLoader* loader = ImageLoader::shared();
    if (!loader || m_options.avatarUrl.isEmpty())
        return;
    const QUrl url(m_options.avatarUrl);
    // Until the picture arrives, or when it cannot be loaded, the initial shows.
    m_picture = loader->request(url, this, [this, url](const QPixmap& picture) {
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
    const bool pair =
        name.size() >= 2 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate();
    return name.left(pair ? 2 : 1);
}

qreal UserAvatar::dotDiameter(int size) {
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
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal size = m_options.size;
    const QRectF circle(0, 0, size, size);

    if (!m_picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(circle, m_picture, coveringSource(m_picture.size()));
        painter.setClipping(false);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_options.background);
        painter.drawEllipse(circle);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(std::max(1, int(size * (m_options.initialOverride ? 0.55 : 0.42))));
        painter.setFont(font);
        painter.setPen(m_options.textColor);
        painter.drawText(circle, Qt::AlignCenter,
                         initialFor(m_options.name, m_options.initialOverride));
    }

    if (m_options.online || m_options.away) {
        const qreal dot = dotDiameter(m_options.size);
        const QRectF dotRect(size + 1 - dot, size + 1 - dot, dot, dot);
        painter.setPen(QPen(m_options.ringColor, ringWidth(m_options.size)));
        painter.setBrush(m_options.away ? awayColour : onlineColour);
        const qreal inset = ringWidth(m_options.size) / 2;
        painter.drawEllipse(dotRect.adjusted(inset, inset, -inset, -inset));
    }
}

} // namespace velmio
