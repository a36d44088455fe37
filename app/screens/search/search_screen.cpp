/*
 * Searches the current tenant's messages from a text field and shows the hits as cards. Each
 * keystroke restarts a single-shot debounce timer, and its timeout starts the doSearch coroutine.
 * Each doSearch run takes a number from m_generation, and only the newest run may replace
 * m_results. Queries under two characters clear the results without calling the server, and a
 * failed request keeps the old ones. showResults rebuilds the cards from m_results, and a clicked
 * card routes to its room with the message id in the query string.
 */
#include "screens/search/search_screen.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "routing/app_router.h"
#include "screens/pins/tool_card.h"
#include "screens/pins/tool_page.h"
#include "screens/search/short_date_time.h"
#include "services/api/mobile_api_service.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/focus_when_shown.h"
#include "widgets/user_avatar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Search]");

// Characters as people count them: an emoji is one, not two UTF-16 units.
qsizetype characterCount(const QString& text) {
    // A character outside the BMP, as most emoji are, is two UTF-16 units but one UCS-4 unit, so
    // that character plus "a" counts as 2 and already searches.
    return text.toUcs4().size();
}

} // namespace

SearchScreen::SearchScreen(ProviderContainer& container, AppRouter* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router) {
    setObjectName(QStringLiteral("SearchScreen"));
    const AppTheme& theme = appTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ToolPage({QStringLiteral("メッセージを検索"), {}, false}, this);
    layout->addWidget(m_page);

    auto* bar = new QWidget(m_page);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 8);
    m_query = new QLineEdit(bar);
    m_query->setObjectName(QStringLiteral("searchQuery"));
    m_query->setPlaceholderText(QStringLiteral("メッセージを検索 (2文字以上)"));
    m_query->setAccessibleName(QStringLiteral("メッセージを検索"));
    m_query->setClearButtonEnabled(true);
    m_query->addAction(vectorIcon(VectorIcon::Search, theme.hint, theme.iconSize),
                       QLineEdit::LeadingPosition);
    row->addWidget(m_query, 1);
    m_busy = new QProgressBar(bar);
    m_busy->setObjectName(QStringLiteral("searchBusy"));
    m_busy->setAccessibleName(QStringLiteral("検索中"));
    // A 0..0 range makes the bar an indeterminate busy indicator.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(48);
    m_busy->hide();
    row->addWidget(m_busy);
    m_page->addBar(bar);

    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
    m_timer.setInterval(debounce);
    connect(&m_timer, &QTimer::timeout, this, [this] { fireAndForget(doSearch(), log); });
    connect(m_query, &QLineEdit::textChanged, this, &SearchScreen::onTextChanged);
    showResults();
    focusWhenShown(m_query);
}

void SearchScreen::focusQuery() {
    m_query->setFocus(Qt::ShortcutFocusReason);
    m_query->selectAll();
}

void SearchScreen::onTextChanged() {
    m_timer.start(); // restarts: one search after the last keystroke
}

QCoro::Task<> SearchScreen::doSearch() {
    const QString query = m_query->text().trimmed();
    // Bumped before any early return, so even a too-short query makes an answer still in flight
    // count as superseded.
    const quint64 generation = ++m_generation;
    if (characterCount(query) < 2) {
        m_results.clear();
        m_searching = false;
        m_busy->hide();
        showResults();
        co_return;
    }
    const auto tenant = m_container.read(currentTenantCodeProvider);
    // Without a chosen tenant nothing is sent and the shown results stay.
    if (!tenant)
        co_return;
    m_searching = true;
    m_busy->show();
    // The screen may be destroyed while the request is awaited; the QPointer turns null then, and
    // it is checked before any member is touched again.
    QPointer<SearchScreen> self(this);
    std::optional<QList<SearchHit>> hits;
    try {
        hits = co_await m_container.read(mobileApiProvider).search(*tenant, query);
    } catch (...) {
        // A failed search is silent: the previous results stay.
        log(QStringLiteral("search failed: ") + describeError(std::current_exception()));
    }
    // A superseded run leaves m_searching and the busy bar alone, because the newer run that owns
    // them is still going.
    if (!self || generation != m_generation) {
        if (self)
            Q_EMIT answered();
        co_return;
    }
    m_searching = false;
    m_busy->hide();
    // hits stays empty when the request threw, so the busy bar is hidden but the results are kept.
    if (hits) {
        m_results = *hits;
        showResults();
    }
    Q_EMIT answered();
}

void SearchScreen::showResults() {
    if (m_results.isEmpty()) {
        // The message tells a too-short query apart from a search that found nothing.
        m_page->showEmpty(characterCount(m_query->text()) >= 2
                              ? QStringLiteral("結果が見つかりません")
                              : QStringLiteral("2文字以上で検索できます"));
        return;
    }
    QList<QWidget*> cards;
    for (const SearchHit& hit : m_results) {
        const ChatMessage& message = hit.message;
        const QString name = message.user ? message.user->name : QString();
        auto* avatar = new UserAvatar(
            {.name = name,
             .avatarUrl = message.user ? message.user->avatarUrl.value_or(QString()) : QString(),
             .size = 36});
        auto* card = new ToolCard(
            {.leading = avatar,
             .title = name + QStringLiteral(" in ") + hit.roomLabel(),
             .subtitle = message.body.value_or(QString()),
             .subtitleLines = 2,
             .trailing = message.createdAt ? shortDateTime(*message.createdAt) : QString()});
        // hit is captured by value, so the card still opens its own message after m_results is
        // replaced.
        connect(card, &ToolCard::clicked, this, [this, hit] { open(hit); });
        cards << card;
    }
    m_page->showCards(cards);
}

void SearchScreen::open(const SearchHit& hit) {
    // A hit without a positive room id has nowhere to go, so clicking it does nothing; room 12,
    // message 345 gives "/rooms/12?message_id=345".
    if (hit.message.chatRoomId <= 0 || !m_router)
        return;
    m_router->go(
        QStringLiteral("/rooms/%1?message_id=%2").arg(hit.message.chatRoomId).arg(hit.message.id));
}

} // namespace velmio
