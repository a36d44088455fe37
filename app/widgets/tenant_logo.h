#pragma once

#include <QColor>
#include <QLabel>
#include <QUrl>

namespace velmio {

// A tenant's logo in a rounded square; the building mark when there is none, while it
// loads and when the picture cannot be loaded.
class TenantLogo : public QLabel {
    Q_OBJECT
public:
    TenantLogo(const QString& logoUrl, int size, QWidget* parent = nullptr);

    void setLogoUrl(const QString& logoUrl);
    // The square behind the building mark (a dark surface passes its own tone).
    void setPlaceholderColor(const QColor& colour);
    bool showsPicture() const { return m_picture; }

private:
    void showMark();
    void showPicture(const QPixmap& pixmap);

    int m_size;
    QUrl m_url;
    QColor m_placeholder;
    bool m_picture = false;
};

} // namespace velmio
