#pragma once

#include <QString>
#include <QUrl>

namespace velmio::logtext {

// Longest piece of outside text (a server's body, a frame) that one log line carries.
inline constexpr qsizetype maxLength = 300;

// Control characters written visibly ("\n", "\x1b", "\u009b"), so outside text can neither
// break a log line in two nor drive the terminal.
QString escapeControls(const QString& text);

// Outside text as logged: control characters escaped, then cut to `limit` characters
// (never inside a surrogate pair).
QString outside(const QString& text, qsizetype limit = maxLength);

// A URL as logged: without user name and password.
QString url(const QUrl& url);

} // namespace velmio::logtext
