#include "widgets/tenant_logo.h"

#include "services/media/image_loader.h"
#include "theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace velmio {

namespace {
constexpr qreal cornerRadius = 8;
}

TenantLogo::TenantLogo(const QString& logoUrl, int size, QWidget* parent)
    : QLabel(parent)
    , m_size(size)
    , m_placeholder(appTheme().logoBackground) {
    setObjectName(QStringLiteral("tenantLogo"));
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    setAccessibleName(QStringLiteral("テナントのロゴ"));
    showMark();
    setLogoUrl(logoUrl);
}

void TenantLogo::setLogoUrl(const QString& logoUrl) {
    const QUrl url(logoUrl);
    if (url == m_url && (m_picture || url.isEmpty()))
        return;
    m_url = url;
    showMark();
    ImageLoader* loader = ImageLoader::shared();
    if (logoUrl.isEmpty() || !loader)
        return;
    const QPixmap cached = loader->request(url, this, [this, url](const QPixmap& picture) {
        if (url == m_url)
            showPicture(picture);
    });
    if (!cached.isNull())
        showPicture(cached);
}

void TenantLogo::setPlaceholderColor(const QColor& colour) {
    m_placeholder = colour;
    if (!m_picture)
        showMark();
}

void TenantLogo::showMark() {
    m_picture = false;
    setPixmap(QPixmap());
    setText(QStringLiteral("🏢"));
    setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                      .arg(m_placeholder.name())
                      .arg(int(cornerRadius)));
}

void TenantLogo::showPicture(const QPixmap& pixmap) {
    if (pixmap.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    QPixmap rounded(QSize(m_size, m_size) * ratio);
    rounded.setDevicePixelRatio(ratio);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(0, 0, m_size, m_size, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    const QPixmap covering = pixmap.scaled(
        QSize(m_size, m_size) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap(QRectF(0, 0, m_size, m_size), covering,
                       QRectF((covering.width() - m_size * ratio) / 2,
                              (covering.height() - m_size * ratio) / 2, m_size * ratio,
                              m_size * ratio));
    painter.end();
    setStyleSheet(QString());
    setPixmap(rounded);
    m_picture = true;
}

} // namespace velmio
