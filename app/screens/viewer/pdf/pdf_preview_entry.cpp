// The PDF module's one entry, looked up by name by PdfPreviewModule.
#include "screens/viewer/pdf/pdf_document_preview.h"

extern "C" Q_DECL_EXPORT velmio::PdfPreview* velmio_pdf_preview_create(const QString& path,
                                                                       QWidget* parent) {
    return new velmio::PdfDocumentPreview(path, parent);
}
