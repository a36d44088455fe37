/*
 * Shows a cached file as read-only text: the constructor reads it once through TextPreviewContent
 * and stacks a notice label over a monospace body. shownText() and notice() read back what those
 * two widgets hold, not the file.
 */
#include "screens/viewer/text_preview.h"

#include "screens/viewer/text_preview_content.h"
#include "theme/app_theme.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velmio {

TextPreview::TextPreview(const QString& path, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("textPreview"));
    const AppTheme& theme = appTheme();
    const TextPreviewContent content = TextPreviewContent::read(path);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);

    // The error takes the notice's place; with neither, as for a small file read whole, the empty
    // label is hidden.
    m_notice = new QLabel(content.error.isEmpty() ? content.notice : content.error, this);
    m_notice->setObjectName(QStringLiteral("textPreviewNotice"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: %1;").arg(theme.onViewer.name()));
    m_notice->setVisible(!m_notice->text().isEmpty());
    layout->addWidget(m_notice);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("textPreviewBody"));
    m_text->setAccessibleName(QStringLiteral("ファイルの内容"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Lines stay as in the file; long ones scroll sideways.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2;"
                                         " border: none; border-radius: %3px; }")
                              .arg(theme.viewerPanel.name(), theme.onViewer.name())
                              .arg(theme.fieldRadius));
    m_text->setPlainText(content.text);
    // After a failed read the body is hidden and only the error line shows.
    m_text->setVisible(content.error.isEmpty());
    layout->addWidget(m_text, 1);
    setFocusProxy(m_text);
}

QString TextPreview::shownText() const {
    return m_text->toPlainText();
}

QString TextPreview::notice() const {
    return m_notice->text();
}

} // namespace velmio
