#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

#include <functional>

class QPainter;

namespace velmio {

// A tenant's logo in a rounded square; the building mark when there is none, while it
// loads and when the picture cannot be loaded.
class TenantLogo : public QLabel {
    Q_OBJECT
public:
    TenantLogo(const QString& logoUrl, int size, QWidget* parent = nullptr);

    void setLogoUrl(const QString& logoUrl);
    // The square behind the building mark and the mark's own colour (a dark surface passes
    // its own tones).
    void setPlaceholderColors(const QColor& background, const QColor& mark);
    bool showsPicture() const { return m_picture; }

private:
    void showMark();
    void showPicture(const QPixmap& pixmap);
    // A square of the logo's size and rounding, filled by `paint` (given the pixel ratio).
    QPixmap roundedSquare(const std::function<void(QPainter&, qreal)>& paint) const;

    int m_size;
    QUrl m_url;
    QColor m_placeholder;
    QColor m_mark;
    bool m_picture = false;
};

} // namespace velmio
