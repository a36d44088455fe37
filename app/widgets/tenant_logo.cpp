/*
 * Shows a tenant logo as a rounded-square pixmap in a label. The building mark on the placeholder
 * colour shows first, then the loaded picture cropped to fill the square. setLogoUrl asks the
 * shared image loader and either takes a cached pixmap at once or waits for the callback.
 * m_picture records which of the two is shown, so a change of placeholder colours redraws only the
 * mark.
 */
#include "widgets/tenant_logo.h"

#include "services/media/image_loader.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace velmio {

namespace {
constexpr qreal cornerRadius = 8;
}

TenantLogo::TenantLogo(const QString& logoUrl, int size, QWidget* parent)
    : QLabel(parent)
    , m_size(size)
    , m_placeholder(appTheme().logoBackground)
    , m_mark(appTheme().hint) {
    setObjectName(QStringLiteral("tenantLogo"));
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    setAccessibleName(QStringLiteral("テナントのロゴ"));
    showMark();
    setLogoUrl(logoUrl);
}

void TenantLogo::setLogoUrl(const QString& logoUrl) {
    const QUrl url(logoUrl);
    // A repeated URL is skipped once its picture shows, or when the URL is empty. A repeated
    // non-empty URL that still shows the mark is requested again.
    if (url == m_url && (m_picture || url.isEmpty()))
        return;
    m_url = url;
    // The mark shows while loading, so an empty URL or a missing loader leaves the mark in place.
    showMark();
    ImageLoader* loader = ImageLoader::shared();
    if (logoUrl.isEmpty() || !loader)
        return;
    // The callback compares its captured URL with m_url, so a late answer for a URL that has since
    // been replaced is ignored.
    const QPixmap cached = loader->request(url, this, [this, url](const QPixmap& picture) {
        if (url == m_url)
            showPicture(picture);
    });
    if (!cached.isNull())
        showPicture(cached);
}

void TenantLogo::setPlaceholderColors(const QColor& background, const QColor& mark) {
    m_placeholder = background;
    m_mark = mark;
    if (!m_picture)
        showMark();
}

QPixmap TenantLogo::roundedSquare(const std::function<void(QPainter&, qreal)>& paint) const {
    // The pixmap is made at the widget's pixel ratio, while painting uses logical coordinates up
    // to m_size.
    const qreal ratio = devicePixelRatioF();
    QPixmap rounded = transparentPixmap(QSize(m_size, m_size), ratio);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(0, 0, m_size, m_size, cornerRadius, cornerRadius);
    // Clipping to the rounded rectangle gives the mark and the picture the same 8-pixel corners.
    painter.setClipPath(clip);
    paint(painter, ratio);
    return rounded;
}

// The building is drawn, not an emoji: no tenant list or sidebar has to load the colour-emoji
// font for it.
void TenantLogo::showMark() {
    m_picture = false;
    setPixmap(roundedSquare([this](QPainter& painter, qreal) {
        painter.fillRect(QRectF(0, 0, m_size, m_size), m_placeholder);
        // The mark is 60% of the size and centred. For example, a 40-pixel logo draws a 24-pixel
        // building at offset 8.
        const qreal mark = m_size * 0.6;
        paintVectorIcon(painter, VectorIcon::Building,
                        QRectF((m_size - mark) / 2, (m_size - mark) / 2, mark, mark), m_mark);
    }));
}

void TenantLogo::showPicture(const QPixmap& pixmap) {
    // A null pixmap leaves whatever is already shown.
    if (pixmap.isNull())
        return;
    setPixmap(roundedSquare([this, &pixmap](QPainter& painter, qreal ratio) {
        // The picture is scaled in device pixels to cover the square, then its centre square is
        // cut out. For example, a 200×100 picture for a 40-pixel logo at ratio 2 becomes 160×80,
        // and the source rectangle is x 40, y 0, 80×80.
        const QPixmap covering =
            pixmap.scaled(QSize(m_size, m_size) * ratio, Qt::KeepAspectRatioByExpanding,
                          Qt::SmoothTransformation);
        painter.drawPixmap(QRectF(0, 0, m_size, m_size), covering,
                           QRectF((covering.width() - m_size * ratio) / 2,
                                  (covering.height() - m_size * ratio) / 2, m_size * ratio,
                                  m_size * ratio));
    }));
    // This is set only after the picture has been drawn.
    m_picture = true;
}

} // namespace velmio
