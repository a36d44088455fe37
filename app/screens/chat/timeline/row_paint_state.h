#pragma once

#include "screens/chat/timeline/text_spot.h"

#include <optional>
#include <utility>

namespace velmio {

// How one row is drawn now: its interaction state and the selected text, if any.
struct RowPaintState {
    bool hovered = false;
    bool selected = false;
    bool focused = false;
    bool highlighted = false;
    qreal hoverLevel = 0;     // 0 to 1: how far the ground has turned to its hovered look
    qreal highlightLevel = 0; // 0 to 1: likewise to the jump's highlight
    TextSpot selectionStart;  // start ≤ end; equal or invalid: nothing selected
    TextSpot selectionEnd;

    bool hasSelection() const { return selectionStart.isValid() && selectionStart != selectionEnd; }
    // The selected range inside text part `part` of `length` characters, if any of it is.
    std::optional<std::pair<int, int>> selectionIn(int part, int length) const {
        if (!hasSelection() || part < selectionStart.part || part > selectionEnd.part)
            return std::nullopt;
        const int from = part == selectionStart.part ? selectionStart.position : 0;
        const int to = part == selectionEnd.part ? selectionEnd.position : length;
        if (from >= to)
            return std::nullopt;
        return std::pair{from, to};
    }
};

} // namespace velmio
