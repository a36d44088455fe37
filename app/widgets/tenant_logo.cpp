#include "widgets/tenant_logo.h"

#include "services/media/image_loader.h"

#include <QPainter>
#include <QPainterPath>

namespace velmio {

TenantLogo::TenantLogo(const QString& logoUrl, int size, QWidget* parent)
    : QLabel(QStringLiteral("🏢"), parent)
    , m_size(size) {
    setObjectName(QStringLiteral("tenantLogo"));
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("background: #EEF1F2; border-radius: 8px;"));
    ImageLoader* loader = ImageLoader::shared();
    if (logoUrl.isEmpty() || !loader)
        return;
    const QUrl url(logoUrl);
    const QPixmap cached = loader->pixmap(url);
    if (!cached.isNull()) {
        showPicture(cached);
        return;
    }
    connect(loader, &ImageLoader::loaded, this, [this, url](const QUrl& done) {
        if (done == url)
            if (ImageLoader* l = ImageLoader::shared())
                showPicture(l->pixmap(url));
    });
}

void TenantLogo::showPicture(const QPixmap& pixmap) {
    if (pixmap.isNull())
        return;
    QPixmap rounded(m_size, m_size);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(0, 0, m_size, m_size, 8, 8);
    painter.setClipPath(clip);
    painter.drawPixmap(
        0, 0,
        pixmap.scaled(m_size, m_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    painter.end();
    setPixmap(rounded);
    setStyleSheet(QString());
    m_picture = true;
}

} // namespace velmio
