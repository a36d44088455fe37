/*
 * Shows why no pages can be drawn: the error passes through failureText at construction, so it is
 * logged once and that line is what errorText() returns.
 */
#include "screens/viewer/pdf_preview_unavailable.h"

#include "theme/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmio {

PdfPreviewUnavailable::PdfPreviewUnavailable(const QString& error, QWidget* parent)
    : PdfPreview(parent)
    , m_error(failureText(error)) {
    setObjectName(QStringLiteral("pdfPreview"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(m_error, this);
    label->setObjectName(QStringLiteral("pdfPageLabel"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(appTheme().onViewer.name()));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(label);
    // Focusing the preview focuses the label, so its message can be selected by keyboard.
    setFocusProxy(label);
}

} // namespace velmio
