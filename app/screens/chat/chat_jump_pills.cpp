#include "screens/chat/chat_jump_pills.h"

#include "core/fire_and_forget.h"
#include "core/log.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/timeline/timeline_jump_pill.h"
#include "screens/chat/timeline/timeline_view.h"

#include <QScrollBar>

namespace velmio {

namespace {

constexpr LogTag log("[Chat]");
// How far back the unread jump reads: a room of thousands of unread messages is better read
// from the divider the user reaches by scrolling than loaded all at once.
constexpr int maxUnreadPages = 40;

} // namespace

ChatJumpPills::ChatJumpPills(ChatRoomModel* model, TimelineView* view, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_view(view)
    , m_newMessages(new TimelineJumpPill(QStringLiteral("新しいメッセージ"),
                                         TimelineJumpPill::Edge::Bottom, view))
    , m_firstUnread(
          new TimelineJumpPill(QStringLiteral("未読の先頭へ"), TimelineJumpPill::Edge::Top, view)) {
    m_newMessages->setObjectName(QStringLiteral("newMessagesPill"));
    m_firstUnread->setObjectName(QStringLiteral("firstUnreadPill"));
    connect(m_newMessages, &QPushButton::clicked, this, [this] {
        m_newMessages->setShown(false);
        m_view->scrollToBottom();
    });
    connect(m_firstUnread, &QPushButton::clicked, this,
            [this] { fireAndForget(goToFirstUnread(), log); });
    // Reaching the newest by any way (wheel, keys, a send) puts the pill away.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_view && m_view->isAtBottom())
            m_newMessages->setShown(false);
    });
}

void ChatJumpPills::update() {
    const auto& messages = m_model->messages();
    if (!messages.isEmpty()) {
        const ChatMessage& newest = messages.last();
        const bool mine = m_model->selfId() == newest.userId;
        if (m_newestSeen && newest.id > *m_newestSeen && !mine && !m_view->isAtBottom())
            m_newMessages->setShown(true);
        m_newestSeen = std::max(newest.id, m_newestSeen.value_or(newest.id));
    }
    if (m_view->isAtBottom())
        m_newMessages->setShown(false);
    m_firstUnread->setShown(!m_goingBack && firstUnreadIsAbove());
}

bool ChatJumpPills::firstUnreadIsAbove() const {
    const auto lastRead = m_model->lastReadAtOpen();
    const auto& messages = m_model->messages();
    return lastRead && !messages.isEmpty() && m_model->hasMore() && messages.first().id > *lastRead;
}

QCoro::Task<> ChatJumpPills::goToFirstUnread() {
    QPointer<ChatJumpPills> self(this);
    m_goingBack = true;
    m_firstUnread->setShown(false);
    const qint64 lastRead = m_model->lastReadAtOpen().value_or(0);
    co_await m_model->loadOlderWhile(
        [lastRead](const QList<ChatMessage>& loaded) {
            return !loaded.isEmpty() && loaded.first().id > lastRead;
        },
        maxUnreadPages);
    if (!self || !m_view)
        co_return;
    m_goingBack = false;
    showUnreadDivider();
    update();
}

void ChatJumpPills::showUnreadDivider() {
    for (int index = 0; index < m_view->rowCount(); ++index) {
        const TimelineRow& row = m_view->rowAt(index);
        if (row.kind == TimelineRow::Kind::UnreadDivider) {
            m_view->scrollToRowAnimated(row.key());
            m_view->setCurrentRow(std::min(index + 1, m_view->rowCount() - 1));
            return;
        }
    }
}

} // namespace velmio
