/*
 * Shows a sign-in address in a read-only text view that wraps anywhere and is always as tall as
 * its whole text, with a button that copies the address and confirms with a short toast.
 * setAddress fills the view and fits its height at once. Later size changes of the document refit
 * it through documentSizeChanged.
 */
#include "screens/login/manual_address_panel.h"

#include "widgets/toast.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace velmio {

ManualAddressPanel::ManualAddressPanel(QWidget* parent)
    : QWidget(parent)
    , m_view(new QTextEdit(this))
    , m_copy(new QPushButton(QStringLiteral("アドレスをコピー"), this)) {
    setObjectName(QStringLiteral("manualAddress"));
    auto* layout = new QVBoxLayout(this);
    // The panel adds no inset of its own inside the card's layout.
    layout->setContentsMargins(0, 0, 0, 0);

    auto* heading = new QLabel(
        QStringLiteral("ブラウザを開けませんでした。次のアドレスをブラウザで開いてください:"),
        this);
    heading->setWordWrap(true);

    m_view->setObjectName(QStringLiteral("manualAddressText"));
    m_view->setReadOnly(true);
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setFocusPolicy(Qt::StrongFocus);
    // Tab leaves the view instead of typing a tab character, so keyboard users reach the copy
    // button.
    m_view->setTabChangesFocus(true);
    m_view->setAcceptRichText(false);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    // The address has no spaces to break at, so lines break at any character once the view's width
    // is reached.
    m_view->setWordWrapMode(QTextOption::WrapAnywhere);
    // Scroll bars stay off because fitHeight makes the view tall enough for the whole text.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setAccessibleName(QStringLiteral("サインインのアドレス"));
    m_view->setAccessibleDescription(heading->text());
    heading->setBuddy(m_view);
    // The height follows the wrapped text, so the whole address is always in view.
    connect(m_view->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, &ManualAddressPanel::fitHeight);

    m_copy->setObjectName(QStringLiteral("copyAddressButton"));
    m_copy->setProperty("role", QStringLiteral("outlined"));
    m_copy->setAccessibleName(m_copy->text());
    m_copy->setFocusPolicy(Qt::StrongFocus);
    connect(m_copy, &QPushButton::clicked, this, &ManualAddressPanel::copy);

    layout->addWidget(heading);
    layout->addWidget(m_view);
    layout->addWidget(m_copy, 0, Qt::AlignLeft);
}

void ManualAddressPanel::setAddress(const QUrl& address) {
    // The fully encoded form is what the view shows and what copy puts on the clipboard.
    m_view->setPlainText(address.toString(QUrl::FullyEncoded));
    fitHeight();
}

QString ManualAddressPanel::address() const {
    return m_view->toPlainText();
}

void ManualAddressPanel::fitHeight() {
    // The viewport fills the contents rectangle: frame and the style's padding are margins.
    const QMargins margins = m_view->contentsMargins();
    const int chrome = margins.top() + margins.bottom();
    const qreal text = m_view->document()->size().height();
    // The document height is rounded up so the last line is never clipped. For example, 57.3 with
    // top and bottom margins of 1 each gives ceil(57.3) + 2 = 60.
    m_view->setFixedHeight(static_cast<int>(std::ceil(text)) + chrome);
}

void ManualAddressPanel::copy() {
    // The clipboard pointer is checked before it is used.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(address());
    Toast::show(this, QStringLiteral("アドレスをコピーしました"), std::chrono::seconds(2));
}

} // namespace velmio
