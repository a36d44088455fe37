#pragma once

#include <QLabel>

namespace velmio {

// A tenant's logo in a rounded square; the building mark when there is none or
// the picture cannot be loaded.
class TenantLogo : public QLabel {
    Q_OBJECT
public:
    TenantLogo(const QString& logoUrl, int size, QWidget* parent = nullptr);
    bool showsPicture() const { return m_picture; }

private:
    void showPicture(const QPixmap& pixmap);
    int m_size;
    bool m_picture = false;
};

} // namespace velmio
