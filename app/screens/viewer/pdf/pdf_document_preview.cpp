/*
 * Shows a PDF loaded into a QPdfDocument through a QPdfView in multi-page, fit-to-width mode,
 * under a bar of page buttons, a page counter and zoom buttons. m_page holds the current page. It
 * is updated by goToPage and by the view's page navigator when the user scrolls, and
 * refreshPageLabel keeps the counter and buttons in line with it. A load failure hides the view
 * and the page controls, shows the error in the label and makes pageCount zero.
 */
#include "screens/viewer/pdf/pdf_document_preview.h"

#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaEnum>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmio {

namespace {

QToolButton* toolButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

PdfDocumentPreview::PdfDocumentPreview(const QString& path, QWidget* parent)
    : PdfPreview(parent)
    , m_document(new QPdfDocument(this)) {
    setObjectName(QStringLiteral("pdfPreview"));
    const AppTheme& theme = appTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QHBoxLayout;
    m_previous = toolButton(QStringLiteral("◀"), QStringLiteral("前のページ"), this);
    m_next = toolButton(QStringLiteral("▶"), QStringLiteral("次のページ"), this);
    auto* zoomOut = toolButton(QStringLiteral("−"), QStringLiteral("縮小"), this);
    auto* zoomIn = toolButton(QStringLiteral("+"), QStringLiteral("拡大"), this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pdfPageLabel"));
    m_pageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.onViewer.name()));
    bar->addStretch(1);
    // The bar order is previous, counter, next, zoom out, zoom in, centred by a stretch on either
    // side.
    for (QWidget* w : {static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_pageLabel),
                       static_cast<QWidget*>(m_next), static_cast<QWidget*>(zoomOut),
                       static_cast<QWidget*>(zoomIn)})
        bar->addWidget(w);
    bar->addStretch(1);
    layout->addLayout(bar);

    m_view = new QPdfView(this);
    m_view->setObjectName(QStringLiteral("pdfView"));
    m_view->setAccessibleName(QStringLiteral("PDF のページ"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setDocument(m_document);
    layout->addWidget(m_view, 1);
    // Focus given to the preview goes to the view, so its scrolling keys work at once.
    setFocusProxy(m_view);

    connect(m_previous, &QToolButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(zoomIn, &QToolButton::clicked, this, [this] {
        // A zoom button leaves fit-to-width for a custom factor, stepping by 1.25 and kept between
        // 0.25 and 8.
        m_view->setZoomMode(QPdfView::ZoomMode::Custom);
        m_view->setZoomFactor(std::min(m_view->zoomFactor() * 1.25, 8.0));
    });
    connect(zoomOut, &QToolButton::clicked, this, [this] {
        m_view->setZoomMode(QPdfView::ZoomMode::Custom);
        m_view->setZoomFactor(std::max(m_view->zoomFactor() / 1.25, 0.25));
    });
    auto* nextKey = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    // Fires only while focus is inside this preview, the view included.
    nextKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(nextKey, &QShortcut::activated, this, [this] { goToPage(currentPage() + 1); });
    auto* previousKey = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    previousKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(previousKey, &QShortcut::activated, this, [this] { goToPage(currentPage() - 1); });
    // Scrolling changes the navigator's page, and this keeps m_page and the counter in step with
    // it.
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            [this](int page) {
                m_page = page;
                refreshPageLabel();
            });

    // On failure, the enum's key name is the reason passed to showError.
    const QPdfDocument::Error error = m_document->load(path);
    if (error != QPdfDocument::Error::None) {
        showError(
            QString::fromLatin1(QMetaEnum::fromType<QPdfDocument::Error>().valueToKey(int(error))));
        return;
    }
    refreshPageLabel();
}

PdfDocumentPreview::~PdfDocumentPreview() {
    // The document, closed as the children go, moves the view's page navigator back to the
    // first page: that must not reach this preview, whose own part is gone by then.
    disconnect(m_view->pageNavigator(), nullptr, this, nullptr);
}

int PdfDocumentPreview::pageCount() const {
    // After a failed load the count is zero whatever the document reports, which makes goToPage
    // refuse every page.
    return m_error.isEmpty() ? m_document->pageCount() : 0;
}

void PdfDocumentPreview::goToPage(int page) {
    // Pages out of range, and any page when there are none, are ignored.
    if (page < 0 || page >= pageCount())
        return;
    m_page = page;
    // Passes the navigator's current zoom so that a page jump does not change it.
    m_view->pageNavigator()->jump(page, QPointF(), m_view->pageNavigator()->currentZoom());
    refreshPageLabel();
}

void PdfDocumentPreview::refreshPageLabel() {
    const int count = pageCount();
    // An empty or failed document reads 0 / 0 rather than 1 / 0.
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(count ? m_page + 1 : 0).arg(count));
    m_pageLabel->setAccessibleName(
        QStringLiteral("%1 / %2 ページ").arg(count ? m_page + 1 : 0).arg(count));
    // For example, index 2 of 3 pages shows 3 / 3, enables previous and disables next.
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < count);
}

void PdfDocumentPreview::showError(const QString& error) {
    // Only the page controls and the view are hidden; the zoom buttons stay.
    m_error = failureText(error);
    m_view->hide();
    m_previous->hide();
    m_next->hide();
    m_pageLabel->setText(m_error);
    m_pageLabel->setWordWrap(true);
    m_pageLabel->show();
}

} // namespace velmio
