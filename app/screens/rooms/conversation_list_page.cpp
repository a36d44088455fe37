/*
 * Frames a conversation list as a header, a thin busy bar and a stacked body of four pages:
 * loading spinner, error, empty state and scrolled rows. Each show method picks one of these
 * pages. showRows rebuilds the row page from data on every call. A floating add button is placed
 * by hand over the body on every resize. The add button, the empty state's button and F5 feed
 * addRequested and refreshRequested, and each row's signal is forwarded as opened.
 */
#include "screens/rooms/conversation_list_page.h"

#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/busy_bar.h"
#include "widgets/icon_button.h"
#include "widgets/icon_view.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <optional>

namespace velmio {

namespace {

constexpr int addButtonSize = 52;
constexpr int addButtonMargin = 16;

// Centres the children both ways: stretches above and below push them to the vertical middle, and
// each child is centred horizontally. Reparenting makes the box own children created without a
// parent.
QWidget* centred(QWidget* parent, const QList<QWidget*>& children) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch();
    for (auto* child : children) {
        child->setParent(box);
        layout->addWidget(child, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    return box;
}

// A one-pixel line painted in the theme's divider colour through the Window role, which
// autoFillBackground fills.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, appTheme().divider);
    line->setPalette(p);
    return line;
}

} // namespace

ConversationListPage::ConversationListPage(Texts texts, QWidget* parent)
    : QWidget(parent)
    , m_texts(std::move(texts))
    , m_body(new QStackedWidget(this))
    , m_refreshing(new BusyBar(QStringLiteral("更新中"), this)) {
    const AppTheme& theme = appTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QLabel(m_texts.title, this);
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setFont(theme.font(TextRole::Caption, QFont::Bold));
    header->setProperty("role", QStringLiteral("muted"));
    header->setContentsMargins(16, 12, 16, 6);
    layout->addWidget(header);
    m_refreshing->setObjectName(QStringLiteral("refreshProgress"));
    layout->addWidget(m_refreshing);
    layout->addWidget(m_body, 1);

    auto* progress = new QProgressBar;
    // A 0 to 0 range makes the bar show a busy animation with no value.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(120);
    progress->setAccessibleName(QStringLiteral("読み込み中"));
    m_loading = centred(m_body, {progress});
    m_loading->setObjectName(QStringLiteral("loadingBody"));
    m_error = buildError();
    m_empty = buildEmpty();
    m_list = buildList();
    for (auto* page : {m_loading, m_error, m_empty, m_list})
        m_body->addWidget(page);

    // The button is a child of the page but not of its layout, so it floats over the body;
    // placeAddButton sets its position.
    m_add = new IconButton(VectorIcon::Plus, &AppTheme::onAccent, m_texts.addAction, this);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setFixedSize(addButtonSize, addButtonSize);
    // A corner radius of half the size makes the square button round: 52 px gives 26 px.
    m_add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: %2px; }")
                             .arg(theme.accent.name())
                             .arg(addButtonSize / 2));
    connect(m_add, &QToolButton::clicked, this, &ConversationListPage::addRequested);
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut fires only while the focus is on this page or one of its children.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &ConversationListPage::refreshRequested);
    showLoading();
}

QWidget* ConversationListPage::buildError() {
    auto* icon = new IconView(VectorIcon::Dot, &AppTheme::error, 40, nullptr);
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QList<QWidget*> children{m_errorText};
    // Without retry only the message is shown, and the icon made up front is deleted because
    // nothing owns it.
    if (m_texts.errorWithRetry) {
        children.prepend(icon);
        auto* retry = new QPushButton(QStringLiteral("再読み込み"));
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setProperty("role", QStringLiteral("outlined"));
        connect(retry, &QPushButton::clicked, this, &ConversationListPage::refreshRequested);
        children.append(retry);
    } else {
        delete icon;
    }
    return centred(m_body, children);
}

QWidget* ConversationListPage::buildEmpty() {
    auto* icon = new IconView(VectorIcon::Chat, &AppTheme::hint, 48, nullptr);
    auto* text = new QLabel(m_texts.emptyText);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setProperty("role", QStringLiteral("muted"));
    auto* action = new QPushButton(m_texts.emptyAction);
    action->setObjectName(QStringLiteral("emptyAction"));
    action->setProperty("role", QStringLiteral("filled"));
    action->setIcon(vectorIcon(VectorIcon::Plus, appTheme().onPrimary, 16));
    connect(action, &QPushButton::clicked, this, &ConversationListPage::addRequested);
    return centred(m_body, {icon, text, action});
}

QWidget* ConversationListPage::buildList() {
    auto* scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("rowList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(content);
    // The bottom margin of 52 + 2 × 16 = 84 px lets the last row scroll clear of the floating
    // button.
    m_rowsLayout->setContentsMargins(0, 0, 0, addButtonSize + 2 * addButtonMargin);
    m_rowsLayout->setSpacing(0);
    // This stretch stays the layout's last item and keeps the rows packed at the top; showRows
    // inserts in front of it.
    m_rowsLayout->addStretch();
    scroll->setWidget(content);
    return scroll;
}

void ConversationListPage::showLoading() {
    // The refresh bar belongs only over rows, so the loading and error states hide it.
    m_refreshing->hide();
    m_body->setCurrentWidget(m_loading);
}

void ConversationListPage::showError(const QString& errorText) {
    m_refreshing->hide();
    // The retry variant puts a fixed line above the text; the other variant puts a fixed prefix
    // before it on one line.
    m_errorText->setText(m_texts.errorWithRetry
                             ? QStringLiteral("読み込みに失敗しました\n") + errorText
                             : QStringLiteral("エラー: ") + errorText);
    m_body->setCurrentWidget(m_error);
}

void ConversationListPage::showRows(const QList<ConversationRowData>& rows, bool refreshing) {
    m_refreshing->setVisible(refreshing);
    // An empty list leaves the old rows in the layout, hidden behind the empty page until the next
    // non-empty call.
    if (rows.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
        return;
    }
    // Rebuilt whole: the lists are short and every field of a row may have changed. The row
    // that had the keyboard focus keeps it.
    std::optional<qint64> focused;
    // Focus is recorded by room id, because the row widgets themselves are about to be replaced.
    for (auto* row : std::as_const(m_rows))
        if (row->hasFocus())
            focused = row->data().roomId;
    // Takes items from the front until only the trailing stretch is left; deleteLater defers each
    // widget's deletion to the event loop.
    while (m_rowsLayout->count() > 1) {
        QLayoutItem* item = m_rowsLayout->takeAt(0);
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    m_rows.clear();
    QWidget* content = m_rowsLayout->parentWidget();
    for (const auto& data : rows) {
        // Dividers go only between rows: three rows give row, divider, row, divider, row.
        if (!m_rows.isEmpty())
            m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, divider(content));
        auto* row = new ConversationRow(data, content);
        connect(row, &ConversationRow::opened, this, &ConversationListPage::opened);
        // Inserting at count() − 1 puts each widget just ahead of the stretch, so the given order
        // is kept.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        m_rows.append(row);
        // An empty optional never equals an id, so the focus returns only to a row for the same
        // room that is still in the list.
        if (focused == data.roomId)
            row->setFocus();
    }
    m_body->setCurrentWidget(m_list);
}

void ConversationListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

void ConversationListPage::placeAddButton() {
    // Keeps the button 16 px from the right and bottom edges: on a 400 × 600 page it sits at (332,
    // 532). raise keeps it above the body.
    m_add->move(width() - addButtonSize - addButtonMargin,
                height() - addButtonSize - addButtonMargin);
    m_add->raise();
}

} // namespace velmio
