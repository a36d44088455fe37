#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QString>

namespace velmio {

// A picture pasted into the composer becomes a PNG file, so that it attaches like any other
// file. The files live in a folder of the user's cache, private to the user; those older than
// a day are removed when the next one is written (an attachment outlives no run anyway).
class PastedPicture {
public:
    // "画像 2026-12-18 10-30-12.png": the local time of the paste.
    static QString nameFor(const QDateTime& at);
    // The user's folder for them ("<cache>/pasted").
    static QString defaultFolder();

    // Writes `image` as PNG into `folder` under the name for `at` ("… (2).png" when taken),
    // off the UI thread; the file's path. Throws std::runtime_error when it cannot be written.
    static QCoro::Task<QString> save(QImage image, QString folder, QDateTime at);
};

} // namespace velmio
