#pragma once

#include <QString>

#include <optional>

namespace velmio {

// What a text beginning with "/" asks for. Commands that the composer does not know are
// posted as typed.
struct SlashCommand {
    enum class Kind {
        Send,      // post `text`
        DndUsage,  // "/dnd" without argument: show how to use it
        Dnd,       // set do-not-disturb for `minutes` (0 switches it off)
        Shortcuts, // show the keyboard shortcuts
    };

    Kind kind = Kind::Send;
    QString text;
    int minutes = 0;

    // `trimmed` is the field's trimmed text, starting with "/"; `userName` is the signed-in
    // user's name when known.
    static SlashCommand parse(const QString& trimmed, const std::optional<QString>& userName);
};

} // namespace velmio
