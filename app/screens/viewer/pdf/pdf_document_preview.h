#pragma once

#include "screens/viewer/pdf_preview.h"

class QLabel;
class QPdfDocument;
class QPdfView;
class QToolButton;

namespace velmio {

// The pages of a cached PDF drawn by QtPdf in a vertical list fitted to the width, with buttons
// (and PageUp/PageDown) to the previous and next page, a page counter and zoom. The document
// is released with the widget. Lives in the PDF module, the one user of QtPdf.
class PdfDocumentPreview : public PdfPreview {
    Q_OBJECT
public:
    PdfDocumentPreview(const QString& path, QWidget* parent = nullptr);
    ~PdfDocumentPreview() override;

    int pageCount() const override;
    int currentPage() const override { return m_page; }
    QString errorText() const override { return m_error; }
    void goToPage(int page) override;

private:
    void showError(const QString& error);
    void refreshPageLabel();

    QPdfDocument* m_document = nullptr;
    QPdfView* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QString m_error;
    int m_page = 0;
};

} // namespace velmio
