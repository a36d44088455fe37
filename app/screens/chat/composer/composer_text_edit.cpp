#include "screens/chat/composer/composer_text_edit.h"

#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QUrl>

namespace velmio {

namespace {

QStringList localFiles(const QMimeData* source) {
    QStringList paths;
    if (!source->hasUrls())
        return paths;
    for (const QUrl& url : source->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

ComposerTextEdit::ComposerTextEdit(QWidget* parent)
    : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { fitHeight(); });
    fitHeight();
}

ComposerTextEdit::~ComposerTextEdit() = default;

void ComposerTextEdit::keyPressEvent(QKeyEvent* event) {
    if (m_keyHandler && m_keyHandler(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ComposerTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

bool ComposerTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return !localFiles(source).isEmpty() || source->hasImage() ||
           QPlainTextEdit::canInsertFromMimeData(source);
}

void ComposerTextEdit::insertFromMimeData(const QMimeData* source) {
    QStringList files = localFiles(source);
    if (files.isEmpty() && source->hasImage()) {
        const QString saved = savePastedImage(qvariant_cast<QImage>(source->imageData()));
        if (!saved.isEmpty())
            files << saved;
    }
    if (!files.isEmpty()) {
        Q_EMIT filesReceived(files);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

QString ComposerTextEdit::savePastedImage(const QImage& image) {
    if (image.isNull())
        return {};
    if (!m_pasted)
        m_pasted = std::make_unique<QTemporaryDir>();
    if (!m_pasted->isValid())
        return {};
    const QString path =
        m_pasted->filePath(QStringLiteral("pasted-image-%1.png").arg(++m_pastedCount));
    return image.save(path, "PNG") ? path : QString();
}

void ComposerTextEdit::fitHeight() {
    const int lineHeight = fontMetrics().lineSpacing();
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int shown = std::clamp(lines, minLines, maxLines);
    const int frame = int(document()->documentMargin() * 2) + frameWidth() * 2 +
                      contentsMargins().top() + contentsMargins().bottom();
    setFixedHeight(shown * lineHeight + frame);
}

} // namespace velmio
