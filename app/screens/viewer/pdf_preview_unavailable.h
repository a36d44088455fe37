#pragma once

#include "screens/viewer/pdf_preview.h"

namespace velmio {

// Stands where the pages would be when the PDF module cannot be used: says why, has no pages.
class PdfPreviewUnavailable : public PdfPreview {
    Q_OBJECT
public:
    PdfPreviewUnavailable(const QString& error, QWidget* parent = nullptr);

    int pageCount() const override { return 0; }
    int currentPage() const override { return 0; }
    QString errorText() const override { return m_error; }
    void goToPage(int) override {}

private:
    QString m_error;
};

} // namespace velmio
