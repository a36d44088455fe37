#pragma once

namespace velmio {

// How one row is drawn now: its interaction state and the selected body text, if any.
struct RowPaintState {
    bool hovered = false;
    bool selected = false;
    bool focused = false;
    bool highlighted = false;
    int selectionStart = -1; // body positions; equal or negative: nothing selected
    int selectionEnd = -1;

    bool hasSelection() const { return selectionStart >= 0 && selectionStart != selectionEnd; }
};

} // namespace velmio
