#pragma once

#include <QJsonDocument>
#include <QString>

// What the tool writes to the terminal. Outside text (names, messages, a server's errors)
// reaches it with every control and bidirectional control character escaped, so it can
// neither drive the terminal nor show its characters in another order than they are.
namespace velmio::cli {

// A JSON document on stdout, then a line break. The characters are escaped as JSON
// escapes, so a program reading the output gets the same text.
void printJson(const QJsonDocument& document, QJsonDocument::JsonFormat format);

// Text on stderr, then a line break; its own line breaks stay.
void printError(const QString& text);

} // namespace velmio::cli
