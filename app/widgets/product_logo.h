#pragma once

#include <QLabel>

namespace velmio {

// The product's logo, drawn from its vector picture at the screen's pixel ratio and named
// for screen readers.
class ProductLogo : public QLabel {
    Q_OBJECT
public:
    ProductLogo(int height, QWidget* parent = nullptr);
};

} // namespace velmio
