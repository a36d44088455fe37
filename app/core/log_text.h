#pragma once

#include <QString>
#include <QUrl>

namespace velmio::logtext {

// Longest piece of outside text (a server's body, a frame) that one log line carries.
inline constexpr qsizetype maxLength = 300;

// Characters that must not reach a terminal raw: C0 and C1 controls, DEL, and the
// bidirectional controls (embeddings, overrides, isolates and marks) that reorder what a
// line shows.
bool isControl(char16_t c);

enum class Escapes {
    Log,  // "\n", "\x1b", "\u202e"
    Json, // "\u001b", "\u202e": inside a JSON string the text stays the same text
};

// Control characters written visibly, so outside text can neither break a line in two,
// drive the terminal, nor show its characters in another order than they are.
QString escapeControls(const QString& text, Escapes style = Escapes::Log);

// Outside text as logged: control characters escaped, then cut to `limit` characters
// (never inside a surrogate pair).
QString outside(const QString& text, qsizetype limit = maxLength);

// A URL as logged: without user name and password.
QString url(const QUrl& url);

} // namespace velmio::logtext
