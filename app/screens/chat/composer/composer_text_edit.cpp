/*
 * A plain-text field that sets its own height from its wrapped line count, lets an outside handler
 * take keys before normal editing, and tracks whether an input method holds uncommitted pre-edit
 * text. Pasted or dropped data takes one of three routes: local file paths go out through
 * filesReceived, a picture without text goes out through pictureReceived (pastes only), and
 * anything else is inserted as text by the base class. The drag handlers set m_dropping around the
 * base drop handling, and that flag is how insertFromMimeData tells a drop from a paste.
 */
#include "screens/chat/composer/composer_text_edit.h"

#include <QDragEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QUrl>

namespace velmio {

namespace {

// Keeps only URLs that are local files with a non-empty path. A list of web links therefore yields
// nothing, and the data falls through to the picture or text route.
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

bool isPicture(const QMimeData* source) {
    // Text that is empty or only whitespace still counts as a picture, while any visible text
    // makes the data paste as text.
    return source->hasImage() && source->text().trimmed().isEmpty();
}

} // namespace

ComposerTextEdit::ComposerTextEdit(QWidget* parent)
    : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Recomputed on every content change, and once at construction so that an empty field already
    // shows minLines.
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
    // Every input method event overwrites the flag: non-empty pre-edit means composing, and a
    // commit with empty pre-edit clears it.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

bool ComposerTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return !localFiles(source).isEmpty() || isPicture(source) ||
           QPlainTextEdit::canInsertFromMimeData(source);
}

void ComposerTextEdit::insertFromMimeData(const QMimeData* source) {
    // Files dropped or pasted onto the field attach like files dropped beside it.
    const QStringList files = localFiles(source);
    if (!files.isEmpty()) {
        Q_EMIT filesReceived(files);
        return;
    }
    // A screenshot comes as a picture alone; a picture that comes with text (a copied web
    // page) pastes its text.
    if (!m_dropping && isPicture(source)) {
        // Only pastes reach this branch, because m_dropping stays true throughout a drop, so a
        // dropped picture goes to the base insertion. A null image still returns here and inserts
        // nothing.
        const QImage picture = qvariant_cast<QImage>(source->imageData());
        if (!picture.isNull())
            Q_EMIT pictureReceived(picture);
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void ComposerTextEdit::dragEnterEvent(QDragEnterEvent* event) {
    m_dropping = true;
    QPlainTextEdit::dragEnterEvent(event);
}

void ComposerTextEdit::dragLeaveEvent(QDragLeaveEvent* event) {
    m_dropping = false;
    QPlainTextEdit::dragLeaveEvent(event);
}

void ComposerTextEdit::dropEvent(QDropEvent* event) {
    // Set around the base call because the base drop handling is what calls insertFromMimeData;
    // clearing it afterwards makes later pastes behave as pastes again.
    m_dropping = true;
    QPlainTextEdit::dropEvent(event);
    m_dropping = false;
}

void ComposerTextEdit::fitHeight() {
    const int lineHeight = fontMetrics().lineSpacing();
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // For example, 1 line still shows 3 rows, and 12 lines show 8 rows with the rest scrolling.
    const int shown = std::clamp(lines, minLines, maxLines);
    const int frame = int(document()->documentMargin() * 2) + frameWidth() * 2 +
                      contentsMargins().top() + contentsMargins().bottom();
    setFixedHeight(shown * lineHeight + frame);
}

} // namespace velmio
