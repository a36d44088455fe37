#pragma once

#include "screens/chat/timeline/row_layout.h"

namespace velmio {

// The new-messages divider: gold rules on each side of a small gold label.
class UnreadDividerLayout final : public RowLayout {
public:
    void paint(QPainter& painter, const QRect& rect, const RowPaintState& state) override;
    QString accessibleText() const override;

protected:
    int measure(int width) override;
};

} // namespace velmio
