#pragma once

#include <QString>

namespace velmio {

// What the text preview shows of a file: at most the first 1 MiB, cut on a character
// boundary, with a notice when the rest was left out; or the reading failure.
struct TextPreviewContent {
    static constexpr qint64 limitBytes = 1024 * 1024;

    QString text;
    QString notice; // empty when the whole file is shown
    QString error;  // empty when the file was read

    static TextPreviewContent read(const QString& path);
};

} // namespace velmio
