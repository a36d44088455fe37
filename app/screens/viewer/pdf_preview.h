#pragma once

#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QToolButton;

namespace velmio {

// The pages of a cached PDF in a vertical list fitted to the width, with buttons (and
// PageUp/PageDown) to the previous and next page, a page counter and zoom. The document is
// released with the widget.
class PdfPreview : public QWidget {
    Q_OBJECT
public:
    PdfPreview(const QString& path, QWidget* parent = nullptr);

    int pageCount() const;
    int currentPage() const; // from 0
    QString errorText() const { return m_error; }
    void goToPage(int page);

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
