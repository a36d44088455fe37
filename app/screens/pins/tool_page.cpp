/*
 * Builds a tool screen's header and a stacked body whose pages, in index order, are a busy
 * indicator, a message label for errors and empty text, and a scroll area holding the card list.
 * The show methods switch pages, and each one except showCards first drops the current list.
 * showCards builds a new list widget on every call and hands its card rows to a RovingFocus, so
 * the arrow keys move between them.
 */
#include "screens/pins/tool_page.h"

#include "screens/pins/tool_card.h"
#include "theme/app_theme.h"
#include "widgets/icon_button.h"
#include "widgets/roving_focus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmio {

ToolPage::ToolPage(Options options, QWidget* parent)
    : QWidget(parent)
    , m_emptyText(options.emptyText) {
    const AppTheme& theme = appTheme();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 8, 16, 8);
    if (options.hasBack) {
        auto* back =
            new IconButton(VectorIcon::Back, &AppTheme::onSurface, QStringLiteral("戻る"), this);
        back->setObjectName(QStringLiteral("toolBack"));
        connect(back, &QToolButton::clicked, this, &ToolPage::backRequested);
        header->addWidget(back);
    }
    auto* title = new QLabel(options.title, this);
    title->setObjectName(QStringLiteral("toolTitle"));
    title->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    title->setContentsMargins(8, 4, 0, 4);
    header->addWidget(title, 1);
    m_layout->addLayout(header);

    m_body = new QStackedWidget(this);
    m_loading = new QProgressBar(m_body);
    m_loading->setObjectName(QStringLiteral("toolLoading"));
    m_loading->setAccessibleName(QStringLiteral("読み込み中"));
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setMaximumWidth(160);
    auto* loadingPage = new QWidget(m_body);
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addWidget(m_loading, 0, Qt::AlignCenter);
    m_body->addWidget(loadingPage);

    m_message = new QLabel(m_body);
    m_message->setObjectName(QStringLiteral("toolMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setProperty("role", QStringLiteral("muted"));
    m_body->addWidget(m_message);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("toolList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_body->addWidget(m_scroll);
    // Stretch 1 gives the body all the height the header and bars leave.
    m_layout->addWidget(m_body, 1);
    // A new page starts in the loading state.
    showLoading();
}

void ToolPage::addBar(QWidget* bar) {
    // The body is always the last item, so each bar goes just above it and below the bars added
    // before.
    m_layout->insertWidget(m_layout->count() - 1, bar);
}

void ToolPage::dropList() {
    if (!m_list)
        return;
    // takeWidget releases the list from the scroll area, and clearing its parent takes it out of
    // the widget tree at once. deleteLater defers the deletion to the event loop, so a call that
    // came from one of its cards can still return.
    QWidget* list = m_scroll->takeWidget();
    list->setParent(nullptr);
    list->deleteLater();
    m_list = nullptr;
}

void ToolPage::showLoading() {
    dropList();
    m_body->setCurrentIndex(0);
}

void ToolPage::showError(const QString& error) {
    dropList();
    m_message->setText(QStringLiteral("エラー: ") + error);
    m_body->setCurrentWidget(m_message);
}

void ToolPage::showEmpty(const QString& text) {
    dropList();
    m_message->setText(text);
    m_body->setCurrentWidget(m_message);
}

void ToolPage::showCards(const QList<QWidget*>& cards) {
    // A new list widget each time: the old cards go with it, focus and all.
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(6);
    for (QWidget* card : cards)
        column->addWidget(card);
    column->addStretch(1);
    m_scroll->setWidget(list); // deletes the previous list
    m_list = list;
    // Cards that are one button each are one Tab stop, the arrows moving between them; cards
    // with controls of their own (tasks) keep every control on the Tab path.
    QList<QWidget*> rows;
    for (QWidget* card : cards) {
        if (qobject_cast<ToolCard*>(card))
            rows.append(card);
    }
    // Created on first use and reused; only its rows are replaced on each call.
    if (!m_cardKeys)
        m_cardKeys = new RovingFocus(this);
    // Three ToolCards give three rows. Two ToolCards and one other widget give none.
    m_cardKeys->setRows(rows.size() == cards.size() ? rows : QList<QWidget*>{});
    m_body->setCurrentWidget(m_scroll);
}

QList<ToolCard*> ToolPage::cards() const {
    // Only direct children of the list count, so widgets inside a card are not returned.
    return m_list ? m_list->findChildren<ToolCard*>(Qt::FindDirectChildrenOnly)
                  : QList<ToolCard*>{};
}

QString ToolPage::bodyText() const {
    // Empty unless the message page is current, whether it holds an error or the empty text.
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

bool ToolPage::isLoadingShown() const {
    return m_body->currentIndex() == 0;
}

} // namespace velmio
