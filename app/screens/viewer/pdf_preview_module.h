#pragma once

#include <QLibrary>
#include <QString>

class QWidget;

namespace velmio {

class PdfPreview;

// The PDF module (libAppPdf.so, the one user of QtPdf), opened when the first PDF is shown
// rather than linked, so that QtPdf is not loaded at every start. A module that is missing or
// lacks its entry gives previews that say so instead of the pages.
class PdfPreviewModule {
public:
    // The module beside libApp, opened on the first call; it stays open. UI thread only.
    static const PdfPreviewModule& shared();

    explicit PdfPreviewModule(const QString& filePath);

    // Never null: a preview of the PDF at `path`, or one that says why there is none.
    PdfPreview* create(const QString& path, QWidget* parent) const;
    // Empty when the module is usable; otherwise what failed.
    QString error() const { return m_error; }

private:
    // The module's file in the folder that libApp was loaded from.
    static QString besideLibrary();

    using Factory = PdfPreview* (*)(const QString& path, QWidget* parent);

    QLibrary m_library;
    Factory m_factory = nullptr;
    QString m_error;
};

} // namespace velmio
