#pragma once

#include <compare>

namespace velmio {

// A place in a row's selectable text: which of the row's text parts (quote, body, link cards, in
// reading order) and the position inside it. Spots order as the text reads.
struct TextSpot {
    int part = -1; // negative: no place
    int position = 0;

    bool isValid() const { return part >= 0; }
    auto operator<=>(const TextSpot&) const = default;
};

} // namespace velmio
