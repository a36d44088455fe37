#pragma once

#include "screens/chat/timeline/row_layout.h"

namespace velmio {

// A system message: its body in small grey letters, centred between two thin rules.
class SystemLineLayout final : public RowLayout {
public:
    explicit SystemLineLayout(QString text);

    void paint(QPainter& painter, const QRect& rect, const RowPaintState& state) override;
    QString accessibleText() const override { return m_text; }

protected:
    int measure(int width) override;

private:
    QString m_text;
};

} // namespace velmio
