#pragma once

#include <QLabel>

namespace velmio {

// A title that screen readers announce as a heading (a plain label is read as text).
class HeadingLabel : public QLabel {
    Q_OBJECT
public:
    explicit HeadingLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace velmio
