#pragma once

#include <QByteArray>

namespace velmio::devserver::demo_files {

// Small but valid sample files for the demo attachments, made in code.
QByteArray png(int width, int height);  // a colour gradient
QByteArray pdf(const QByteArray& line); // one page with one line of text
QByteArray text();

} // namespace velmio::devserver::demo_files
