/*
 * Builds and drives one room's screen. It stacks the header, two progress bars, the timeline view,
 * the jump pills and the composer pane, then turns ChatRoomModel changes into timeline rows
 * through refresh() and refreshContext(). Row actions either run on the model through runAction,
 * which toasts failures, or are re-emitted as signals that the composer pane handles. Jumps to a
 * message can come from the route, from a pending focus request in the container, or from later
 * router changes. A jump waits for the first page, asks the model to find the message, scrolls to
 * it, then highlights it until a timer clears the highlight. The constructor creates the model
 * first and calls open() last, so everything is connected before the model reports anything.
 */
#include "screens/chat/chat_screen.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "core/notify_on_failure.h"
#include "providers/chat_providers.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "routing/app_router.h"
#include "screens/chat/chat_jump_pills.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/composer/chat_composer_pane.h"
#include "screens/chat/composer/composer_text_edit.h"
#include "screens/chat/composer/message_composer.h"
#include "screens/chat/emoji/emoji_picker_sheet.h"
#include "screens/chat/header/chat_header.h"
#include "screens/chat/loader_image_source.h"
#include "screens/chat/timeline/timeline_rows.h"
#include "screens/chat/timeline/timeline_view.h"
#include "screens/files/file_kind.h"
#include "screens/viewer/attachment_viewer.h"
#include "services/api/mobile_api_service.h"
#include "services/media/image_loader.h"
#include "services/platform/browser_opener.h"
#include "theme/app_theme.h"
#include "widgets/focus_when_shown.h"
#include "widgets/toast.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Chat]");

// Builds the view's key for a message's row from a row with only messageId set. indexOf and
// scrolling use it to locate that row.
QString rowKeyOf(qint64 messageId) {
    TimelineRow row;
    row.messageId = messageId;
    return row.key();
}

} // namespace

// Delegates with default Timings: receipts every 15 s and a 2 s highlight.
ChatScreen::ChatScreen(ProviderContainer& container, AppRouter* router, qint64 roomId,
                       std::optional<qint64> messageId, QWidget* parent)
    : ChatScreen(container, router, roomId, messageId, Timings{}, parent) {}

// The m_sync lambda reads m_model when it is called, not when it is created, so it yields revision
// 0 while the model is null.
ChatScreen::ChatScreen(ProviderContainer& container, AppRouter* router, qint64 roomId,
                       std::optional<qint64> messageId, Timings timings, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_roomId(roomId)
    , m_timings(timings)
    , m_sync([this](qint64 id) { return m_model ? m_model->revisionOf(id) : 0; })
    , m_focusRequest(container.watch(pendingFocusMessageProvider)) {
    setObjectName(QStringLiteral("ChatScreen"));
    // The receipts interval from Timings is handed to the model.
    m_model = new ChatRoomModel(container, roomId, {.receipts = timings.receipts}, this);
    m_images = new LoaderImageSource(&container.read(timelineImageLoaderProvider), this);
    // This order matters: buildLayout gives ChatJumpPills the model created above, buildComposer
    // adds to the layout buildLayout made, and wireTimeline needs m_view.
    buildLayout();
    buildComposer();
    wireTimeline();

    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(m_timings.highlight);
    // When the single-shot timer expires it clears the highlight, and setHighlight refreshes the
    // rows.
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] { setHighlight(std::nullopt); });

    connect(m_model, &ChatRoomModel::changed, this, &ChatScreen::refresh);
    // A detail change can alter the header and the member names in the context, so the context is
    // rebuilt before the rows.
    connect(m_model, &ChatRoomModel::detailChanged, this, [this] {
        refreshContext();
        refresh();
    });
    connect(m_model, &ChatRoomModel::firstPageFailed, this, [this](const QString& error) {
        notify(QStringLiteral("メッセージ取得に失敗: ") + error);
    });
    // Presence changes only touch the context. refreshContext skips the relayout when nothing it
    // compares has changed.
    auto& live = container.read(liveSyncProvider);
    connect(&live, &LiveSyncService::onlineUsersChanged, this, [this] { refreshContext(); });
    connect(&live, &LiveSyncService::awayUsersChanged, this, [this] { refreshContext(); });

    // When the screen opens at a message, the keyboard goes to that row in runJump instead of the
    // composer.
    if (!messageId)
        focusComposerOnOpen();
    wireFocusRequests(messageId);
    refreshContext();
    refresh();
    m_model->open();
}

ChatScreen::~ChatScreen() = default;

// The loading bar, the empty label and the view all take stretch 1; showStateOf keeps only one of
// the three visible.
void ChatScreen::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new ChatHeader(m_container, m_router, m_roomId, this);
    connect(m_header, &ChatHeader::createPollRequested, this, &ChatScreen::createPollRequested);
    layout->addWidget(m_header);

    m_older = new QProgressBar(this);
    m_older->setObjectName(QStringLiteral("olderLoading"));
    m_older->setAccessibleName(QStringLiteral("過去のメッセージを読み込み中"));
    // A 0–0 range makes the bar an indeterminate busy indicator.
    m_older->setRange(0, 0);
    m_older->setTextVisible(false);
    m_older->setMaximumHeight(4);
    m_older->hide();
    layout->addWidget(m_older);

    m_view = new TimelineView(this);
    m_view->setObjectName(QStringLiteral("chatTimeline"));
    m_view->setAccessibleName(QStringLiteral("メッセージ"));
    layout->addWidget(m_view, 1);
    // The pills are built after the view because they take both the model and the view.
    m_pills = new ChatJumpPills(m_model, m_view, this);

    m_loading = new QProgressBar(this);
    m_loading->setObjectName(QStringLiteral("chatLoading"));
    m_loading->setAccessibleName(QStringLiteral("メッセージを読み込み中"));
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setMaximumWidth(160);
    layout->addWidget(m_loading, 1, Qt::AlignCenter);

    m_empty = new QLabel(QStringLiteral("まだメッセージはありません"), this);
    m_empty->setObjectName(QStringLiteral("chatEmpty"));
    m_empty->setProperty("role", QStringLiteral("muted"));
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty, 1);
}

// The composer and the dialogs of the actions that need them, under the timeline.
void ChatScreen::buildComposer() {
    m_composer = new ChatComposerPane(m_container, m_model, this);
    layout()->addWidget(m_composer);
    // The screen's own request signals are routed to the pane. Because they are public signals,
    // other owners may also connect to them.
    connect(this, &ChatScreen::quoteRequested, m_composer, &ChatComposerPane::quote);
    connect(this, &ChatScreen::editRequested, m_composer, &ChatComposerPane::edit);
    connect(this, &ChatScreen::deleteRequested, m_composer, &ChatComposerPane::confirmDelete);
    connect(this, &ChatScreen::deleteAttachmentRequested, m_composer,
            &ChatComposerPane::deleteAttachment);
    connect(this, &ChatScreen::createPollRequested, m_composer, &ChatComposerPane::createPoll);
    // Paging keys typed in the composer move the timeline; the composer keeps focus and text.
    m_composer->composer()->field()->installEventFilter(this);
}

// Installed only on the composer's text field. Key presses the view consumes for scrolling are
// swallowed so the field never sees them; every other event passes through.
bool ChatScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_view->scrollByKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// A hidden widget cannot take focus, so the request is deferred to showEvent through
// m_focusOnShow.
void ChatScreen::focusComposerOnOpen() {
    if (isVisible())
        focusWhenShown(m_composer->composer()->field());
    else
        m_focusOnShow = true;
}

void ChatScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // std::exchange consumes the flag once. runJump clears it so that focus on a jumped-to row is
    // not overridden.
    if (std::exchange(m_focusOnShow, false))
        focusWhenShown(m_composer->composer()->field());
}

void ChatScreen::wireTimeline() {
    // Paging backwards is started without being awaited, and its failures are only logged, not
    // toasted.
    connect(m_view, &TimelineView::nearTop, this,
            [this] { fireAndForget(m_model->loadOlder(), log); });
    // Each row action runs through runAction with its own toast prefix, so a failure shows as the
    // prefix plus the error text.
    connect(m_view, &TimelineView::react, this, [this](qint64 id, const QString& emoji) {
        fireAndForget(
            runAction(m_model->toggleReaction(id, emoji), QStringLiteral("リアクションに失敗: ")),
            log);
    });
    connect(m_view, &TimelineView::togglePin, this, [this](qint64 id) {
        fireAndForget(runAction(m_model->togglePin(id), QStringLiteral("ピン留めに失敗: ")), log);
    });
    connect(m_view, &TimelineView::vote, this, [this](qint64 id, int option) {
        fireAndForget(runAction(m_model->votePoll(id, option), QStringLiteral("投票に失敗: ")),
                      log);
    });
    // Edit, delete and quote need the composer or a dialog, so they leave as this screen's
    // signals, which buildComposer routes to the pane.
    connect(m_view, &TimelineView::edit, this, &ChatScreen::editRequested);
    connect(m_view, &TimelineView::deleteMessage, this, &ChatScreen::deleteRequested);
    connect(m_view, &TimelineView::quote, this, &ChatScreen::quoteRequested);
    // Retry and discard of outgoing entries need no dialog and go straight to the model.
    connect(m_view, &TimelineView::retryOutgoing, m_model, &ChatRoomModel::retryOutgoing);
    connect(m_view, &TimelineView::discardOutgoing, m_model, &ChatRoomModel::discardOutgoing);
    connect(m_view, &TimelineView::deleteAttachment, this, &ChatScreen::deleteAttachmentRequested);
    // A picker sheet opens for each request; the message id is captured so the chosen emoji
    // toggles a reaction on that message.
    connect(m_view, &TimelineView::emojiPickerRequested, this, [this](qint64 id) {
        auto* sheet = EmojiPickerSheet::open(this);
        connect(sheet, &EmojiPickerSheet::emojiChosen, this, [this, id](const QString& emoji) {
            fireAndForget(runAction(m_model->toggleReaction(id, emoji),
                                    QStringLiteral("リアクションに失敗: ")),
                          log);
        });
    });
    // The third, string argument of openAttachment is not used here.
    connect(m_view, &TimelineView::openAttachment, this,
            [this](qint64 messageId, const MessageAttachment& attachment, const QString&,
                   const QUrl& address) { openAttachment(messageId, attachment, address); });
    connect(m_view, &TimelineView::downloadAttachmentRequested, this,
            [this](qint64 messageId, const MessageAttachment& attachment, const QUrl& address) {
                // The viewer fetches the file once; saving from it is the same as its button.
                AttachmentViewer* viewer = openAttachment(messageId, attachment, address);
                // If the viewer has already finished loading, the file is saved at once; otherwise
                // the save waits for `loaded`. The viewer is the connection's context, so the
                // pending save goes away with it.
                if (!viewer->isLoading())
                    viewer->saveToDownloads();
                else
                    connect(viewer, &AttachmentViewer::loaded, viewer,
                            [viewer] { viewer->saveToDownloads(); });
            });
    // The coroutine lambda has no captures and takes the opener and the URL as parameters, so they
    // live in the coroutine frame rather than in a lambda object that ends with this statement.
    connect(m_view, &TimelineView::openLink, this, [this](const QUrl& url) {
        fireAndForget(
            [](BrowserOpener& opener, QUrl target) -> QCoro::Task<> {
                co_await opener.open(std::move(target));
            }(m_container.read(browserOpenerProvider), url),
            log);
    });
}

// Focus requests can arrive now or later through the watched pending-focus entry. Route message
// ids are handled at construction and again on each router change.
void ChatScreen::wireFocusRequests(std::optional<qint64> routeMessageId) {
    // A focus request (the pinned list) is taken once: cleared, then jumped to.
    auto take = [this] {
        const auto requested = m_focusRequest.value();
        if (!requested)
            return;
        // The entry is cleared before jumping. The onChange this triggers runs `take` again, finds
        // no value and returns, so one request causes one jump.
        m_container.set(pendingFocusMessageProvider, std::optional<qint64>());
        jumpToMessage(*requested);
    };
    m_focusRequest.onChange(this, take);
    if (routeMessageId) {
        // Opened with both, the route's message wins. A request left pending was meant for this
        // opening, so it is dropped rather than kept for the next room.
        if (m_focusRequest.value())
            m_container.set(pendingFocusMessageProvider, std::optional<qint64>());
        jumpToMessage(*routeMessageId);
    } else {
        take();
    }
    // The router reuses this screen for the same room with a new "message_id", and when the
    // user comes back to the room.
    if (m_router) {
        // True only while the router's match is the chat route for this room id.
        const auto isHere = [this] {
            const auto& match = m_router->match();
            return match && match->id == RouteId::Chat && match->roomId == m_roomId;
        };
        // Seeded from the current route so the first `changed` can tell a return to the room from
        // staying in it.
        m_inRoute = isHere();
        connect(m_router, &AppRouter::changed, this, [this, isHere] {
            const bool here = isHere();
            // Example: the router moves to another room (m_inRoute becomes false), then back here
            // without a message id, so the composer is focused. Moving to the same room with a new
            // message_id jumps instead.
            const bool cameBack = here && !m_inRoute;
            m_inRoute = here;
            if (!here)
                return;
            if (const auto& messageId = m_router->match()->messageId)
                jumpToMessage(*messageId);
            else if (cameBack)
                focusComposerOnOpen();
        });
    }
}

// Collects member names, the self id, online and away sets, and the tenant into a context for the
// view. The view gets a new context only when one of these differs from what it shows.
void ChatScreen::refreshContext() {
    TimelineContext context;
    const auto detail = m_model->detail();
    m_header->setDetail(detail);
    if (detail) {
        for (const auto& member : detail->members)
            context.names.insert(member.id, member.name);
    }
    context.selfId = m_model->selfId();
    const auto& live = m_container.read(liveSyncProvider);
    context.online = live.currentOnlineUsers();
    context.away = live.currentAwayUsers();
    const auto tenant = m_container.read(currentTenantCodeProvider);
    // Every row is laid out again with a new context: only a real change is worth it (presence
    // reports come often and rarely change anything).
    const TimelineContext& shown = m_view->context();
    // A tenant change always rebuilds the context, because the attachmentUrl closure binds the
    // tenant code. m_contextSet forces the first call through.
    if (m_contextSet && tenant == m_contextTenant && context.names == shown.names &&
        context.selfId == shown.selfId && context.online == shown.online &&
        context.away == shown.away)
        return;
    m_contextSet = true;
    m_contextTenant = tenant;
    if (tenant) {
        MobileApiService* api = &m_container.read(mobileApiProvider);
        // The tenant code is copied into the closure, so the closure does not depend on the
        // provider's later value.
        context.attachmentUrl = [api, code = *tenant](qint64 id) {
            return api->attachmentUrl(code, id);
        };
    }
    context.images = m_images;
    m_view->setContext(std::move(context));
}

// Nothing is built while the first page loads; only the loading indicator shows. Outgoing entries
// are appended after the server messages, so they sit at the end of the timeline.
void ChatScreen::refresh() {
    showStateOf();
    if (m_model->isLoading())
        return;
    TimelineRowsInput input;
    input.selfId = m_model->selfId();
    input.members = m_model->members();
    input.receipts = m_model->receipts();
    input.lastReadAtOpen = m_model->lastReadAtOpen();
    QList<TimelineRow> rows = buildTimelineRows(m_model->messages(), input);
    for (const OutboxEntry& entry : m_model->outgoing())
        rows << TimelineRow::forOutgoing(m_model->outgoingMessage(entry),
                                         {entry.localId, entry.error});
    // Only the highlighted message's row is marked. The unread divider is excluded even if it
    // carries that message id.
    if (m_highlighted) {
        for (auto& row : rows)
            row.highlighted =
                row.kind != TimelineRow::Kind::UnreadDivider && row.messageId == *m_highlighted;
    }
    m_sync.apply(*m_view, rows);
    m_pills->update();
    // A jump that arrived during the first load runs here, once rows exist. The exchange clears it
    // first, so it runs only once.
    if (m_jumpAfterLoad) {
        const qint64 target = *std::exchange(m_jumpAfterLoad, std::nullopt);
        jumpToMessage(target);
    }
}

void ChatScreen::showStateOf() {
    const bool loading = m_model->isLoading();
    const bool empty = !loading && m_model->messages().isEmpty();
    m_loading->setVisible(loading);
    m_empty->setVisible(empty);
    m_view->setVisible(!loading && !empty);
    m_older->setVisible(m_model->isLoadingOlder());
}

// While the first page is loading, only the latest requested id is kept. A request equal to the
// last jump started is dropped, whether or not that jump succeeded.
void ChatScreen::jumpToMessage(qint64 messageId) {
    if (m_model->isLoading()) {
        m_jumpAfterLoad = messageId; // taken once the first page is shown
        return;
    }
    if (m_lastJumpTarget == messageId)
        return;
    m_lastJumpTarget = messageId;
    fireAndForget(runJump(messageId), log);
}

// If the model cannot find the message, or the screen is gone, the jump ends quietly with no
// highlight and no jumped signal.
QCoro::Task<> ChatScreen::runJump(qint64 messageId) {
    QPointer<ChatScreen> self(this);
    const bool found = co_await m_model->findMessage(messageId);
    if (!self || !found)
        co_return; // the view stays where the search stopped
    refresh();
    layout()->activate(); // the timeline may have just been shown: give it its size first
    // Highlighted once it is there, so the eye finds it where the scrolling stops; opened at a
    // message, the keyboard starts on its row.
    m_focusOnShow = false;
    // The single-shot connection fires on the next rowReached. It then moves the current row and
    // focus, highlights the row, starts the clearing timer and emits jumped.
    connect(
        m_view, &TimelineView::rowReached, this,
        [this, messageId] {
            m_view->setCurrentRow(m_view->indexOf(rowKeyOf(messageId)));
            m_view->setFocus(Qt::OtherFocusReason);
            setHighlight(messageId);
            m_highlightTimer.start();
            Q_EMIT jumped(messageId);
        },
        Qt::SingleShotConnection);
    m_view->scrollToRowAnimated(rowKeyOf(messageId));
}

// Setting the same value does nothing, so repeated calls do not trigger extra refreshes.
void ChatScreen::setHighlight(std::optional<qint64> messageId) {
    if (m_highlighted == messageId)
        return;
    m_highlighted = messageId;
    refresh();
}

// Wraps an action so that a thrown error becomes a toast of the prefix plus the error text.
QCoro::Task<> ChatScreen::runAction(QCoro::Task<> action, QString prefix) {
    return notifyOnFailure(this, std::move(action), std::move(prefix),
                           [this](const QString& text) { notify(text); });
}

// Opens a viewer for the attachment, choosing its kind with kindFor, and returns it so the caller
// can also trigger a save.
AttachmentViewer* ChatScreen::openAttachment(qint64 messageId, const MessageAttachment& attachment,
                                             const QUrl& address) {
    auto* viewer = AttachmentViewer::show(m_container, this, attachment.originalName,
                                          kindFor(attachment), address);
    // Closed, it hands the keyboard back to the row the attachment came from.
    connect(viewer, &AttachmentViewer::closed, this, [this, messageId] {
        const int index = m_view->indexOf(rowKeyOf(messageId));
        // The row may be gone, or the view hidden by the loading or empty state; in either case
        // focus is left where it is.
        if (index < 0 || !m_view->isVisible())
            return;
        m_view->setCurrentRow(index);
        m_view->setFocus(Qt::OtherFocusReason);
    });
    return viewer;
}

void ChatScreen::notify(const QString& text) {
    Toast::show(this, text);
}

} // namespace velmio
