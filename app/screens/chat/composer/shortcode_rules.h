#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velmio::shortcode {

// Rows the picker offers at most.
inline constexpr int maxRows = 8;
// Characters after the colon before the picker opens.
inline constexpr int minQuery = 2;

struct Suggestion {
    QString emoji;
    QString code; // without colons; "" for an emoji found by its name alone
    QString name; // the Japanese name (English where there is none)

    bool operator==(const Suggestion&) const = default;
};

// Index of the ":" that opens a shortcode ending at `caret`, if any: the ":" starts the text
// or follows a blank (a time such as "12:30" opens nothing), at least two characters follow
// it, and none of them is a blank or a colon.
std::optional<int> openAt(const QString& text, int caret);

// The picker's rows for what follows the colon: shortcodes that begin with it, then those
// that contain it, then emoji whose Japanese or English names match; each emoji once.
QList<Suggestion> suggestions(const QString& query);

} // namespace velmio::shortcode
