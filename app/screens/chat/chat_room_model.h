#pragma once

#include "container/async_entry.h"
#include "container/watched.h"
#include "models/chat_message.h"
#include "models/message_page.h"
#include "models/room_detail.h"
#include "screens/chat/dialogs/poll_draft.h"
#include "screens/chat/timeline/timeline_rows.h"
#include "services/api/upload_progress.h"
#include "services/live/coalesced_run.h"
#include "services/live/live_event_kind.h"
#include "services/realtime/realtime_event.h"
#include "services/realtime/realtime_subscription.h"
#include "services/store/outbox_entry.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace velmio {

class ProviderContainer;
class RealtimeService;
class RoomPageCache;

// One open room's timeline, without pixels: the first page and older pages, the read mark,
// the members' read receipts (polled) and the room's live events. It holds its own
// subscription of the room's channel while it lives; the sidebar holds its own, so the room
// stays live for the lists when the screen closes. Every path that waits on the server checks
// afterwards that the model still exists.
class ChatRoomModel : public QObject {
    Q_OBJECT
public:
    struct Timings {
        std::chrono::milliseconds receipts = std::chrono::seconds(15);
    };

    ChatRoomModel(ProviderContainer& container, qint64 roomId, QObject* parent = nullptr);
    ChatRoomModel(ProviderContainer& container, qint64 roomId, Timings timings,
                  QObject* parent = nullptr);
    ~ChatRoomModel() override;

    // Shows the room's stored page at once, if the local store has one; then loads the first
    // page (merged into the stored one by id), marks the room read, reads the receipts and then
    // follows the room's live events; starts the receipts timer.
    void open();
    // Whether what is shown came from the local store and the server has not answered yet.
    bool isShowingStored() const { return m_showingStored; }

    qint64 roomId() const { return m_roomId; }
    const QList<ChatMessage>& messages() const { return m_messages; }
    bool isLoading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    bool isLoadingOlder() const { return m_loadingOlder; }
    bool isLive() const { return m_subscribed; }
    const ReadReceipts& receipts() const { return m_receipts; }
    std::optional<qint64> lastReadAtOpen() const { return m_lastReadAtOpen; }
    std::optional<qint64> selfId() const;
    // The room detail as watched now; none while it loads or when it failed.
    std::optional<RoomDetail> detail() const;
    // The member list for permissions; none while the detail is not loaded.
    std::optional<QList<RoomMember>> members() const;
    bool contains(qint64 messageId) const;
    // Grows each time a loaded message changes in place (edit, reactions, pin, poll).
    int revisionOf(qint64 messageId) const { return m_revisions.value(messageId); }

    // The next older page, unless one is under way, there is none, or nothing is loaded.
    QCoro::Task<> loadOlder();
    // Loads older pages (at most five) until the message is there; true when it is.
    QCoro::Task<bool> findMessage(qint64 messageId);
    // Loads older pages while `wanted` holds for the loaded messages, at most `maxPages`; a page
    // already under way is waited for. Stops early when a page fails or there is none left.
    QCoro::Task<> loadOlderWhile(std::function<bool(const QList<ChatMessage>&)> wanted,
                                 int maxPages);
    QCoro::Task<> markRead();
    QCoro::Task<> loadReceipts();
    // After events may have been missed (a reconnection, the machine waking): the newest page
    // is merged into the loaded messages by id, then the receipts are read again. Requests
    // while one runs fold into one more run.
    void catchUp();
    // Replaces a loaded message by a changed copy (actions answered by the server).
    void replaceMessage(const ChatMessage& message);

    // Row actions that the server answers with the new state; each applies the answer to the
    // loaded message and raises the server's failure to the caller.
    QCoro::Task<> toggleReaction(qint64 messageId, QString emoji);
    QCoro::Task<> togglePin(qint64 messageId);
    QCoro::Task<> votePoll(qint64 messageId, int optionIndex);

    // Writing actions; each waits for the server, applies its answer and raises its failure
    // to the caller. A sent message replaces the entry of its id (its live event may have
    // come first) or is appended; a created poll arrives through its live event. A message
    // of text alone goes to the outbox instead when the server cannot be reached (or others
    // wait there already), and the call succeeds: the outbox sends it later.
    QCoro::Task<> sendMessage(QString text, QStringList files, std::optional<qint64> quotedId,
                              QPointer<UploadProgress> progress = {});
    QCoro::Task<> editMessage(qint64 messageId, QString body);
    QCoro::Task<> deleteMessage(qint64 messageId);
    QCoro::Task<> deleteAttachment(qint64 messageId, qint64 attachmentId);
    QCoro::Task<> createPoll(PollDraft poll);

    // The room's messages in the outbox, oldest first: waiting, or refused with the reason.
    QList<OutboxEntry> outgoing() const;
    // How an outbox entry shows in the timeline: the user's own message, not yet numbered.
    ChatMessage outgoingMessage(const OutboxEntry& entry) const;
    void retryOutgoing(qint64 localId);
    void discardOutgoing(qint64 localId);

Q_SIGNALS:
    // Messages, loading flags or receipts changed.
    void changed();
    void firstPageFailed(const QString& error);
    void detailChanged();

private:
    QCoro::Task<> loadInitial();
    void retryWhenReachable();
    void showStored();
    void keepStored();
    // Merges the newest page into the loaded messages; whether new messages came with it.
    bool mergeNewest(const MessagePage& page, qint64 newestBefore, const QString& what);
    void followOutbox();
    bool shouldQueue() const;
    void queue(const QString& body, std::optional<qint64> quotedId, bool attempted);
    void takeSent(const ChatMessage& message);
    void subscribeRealtime();
    QCoro::Task<> holdChannel();
    QCoro::Task<> runCatchUp();
    void handleRealtime(LiveEventKind kind, const RealtimeEvent& event);
    std::optional<QString> tenant() const;
    std::optional<ChatMessage> messageById(qint64 messageId) const;
    QString requireTenant() const;

    ProviderContainer& m_container;
    qint64 m_roomId;
    Timings m_timings;
    Watched<AsyncEntry<RoomDetail>> m_detail;

    QList<ChatMessage> m_messages;
    QHash<qint64, int> m_revisions;
    bool m_loading = true;
    bool m_hasMore = true;
    bool m_loadingOlder = false;
    bool m_subscribed = false;
    ReadReceipts m_receipts;
    std::optional<qint64> m_lastReadAtOpen;
    QTimer m_receiptsTimer;
    RealtimeSubscription m_channel;
    QMetaObject::Connection m_listener;
    QMetaObject::Connection m_retryFirstPage;
    CoalescedRun m_catchUp;
    RoomPageCache* m_stored = nullptr;
    bool m_showingStored = false;
};

} // namespace velmio
