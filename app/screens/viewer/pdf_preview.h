#pragma once

#include <QWidget>

namespace velmio {

// A cached PDF in the attachment viewer: its pages fitted to the width, a page counter, paging
// and zoom. The pages are drawn by a module opened on first use (PdfPreviewModule), so that the
// PDF library is not loaded at every start; without it the preview only says why.
class PdfPreview : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual int pageCount() const = 0;
    virtual int currentPage() const = 0; // from 0
    // Empty while the document is shown; otherwise the line shown in its place.
    virtual QString errorText() const = 0;
    virtual void goToPage(int page) = 0;

protected:
    // Logs `error` and returns the line that the preview shows instead of the pages.
    static QString failureText(const QString& error);
};

} // namespace velmio
