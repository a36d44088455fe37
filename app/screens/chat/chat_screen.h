#pragma once

#include "container/state_entry.h"
#include "container/watched.h"
#include "models/message_attachment.h"
#include "screens/chat/timeline_rows_sync.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QProgressBar;

namespace velmio {

class AppRouter;
class AttachmentViewer;
class ChatComposerPane;
class ChatHeader;
class ChatJumpPills;
class ChatRoomModel;
class LoaderImageSource;
class ProviderContainer;
class TimelineView;

// The room screen: one room's timeline, paged backwards as the user scrolls up, with jumps to
// a given message (the route's "message_id" or a focus request), the unread divider fixed at
// opening and the read counts of the user's own messages. The data lives in its
// `ChatRoomModel`; the screen only shows it and passes the rows' actions on.
class ChatScreen : public QWidget {
    Q_OBJECT
public:
    struct Timings {
        std::chrono::milliseconds receipts = std::chrono::seconds(15);
        std::chrono::milliseconds highlight = std::chrono::seconds(2);
    };

    ChatScreen(ProviderContainer& container, AppRouter* router, qint64 roomId,
               std::optional<qint64> messageId, QWidget* parent = nullptr);
    ChatScreen(ProviderContainer& container, AppRouter* router, qint64 roomId,
               std::optional<qint64> messageId, Timings timings, QWidget* parent = nullptr);
    ~ChatScreen() override;

    qint64 roomId() const { return m_roomId; }
    ChatRoomModel* model() const { return m_model; }
    TimelineView* timeline() const { return m_view; }
    ChatComposerPane* composerPane() const { return m_composer; }
    ChatHeader* header() const { return m_header; }
    ChatJumpPills* jumpPills() const { return m_pills; }
    std::optional<qint64> highlighted() const { return m_highlighted; }

    // Brings the message into view and highlights it for a moment; loads up to five older
    // pages to find it. A second request for the same message is dropped.
    void jumpToMessage(qint64 messageId);

Q_SIGNALS:
    // Actions that need the composer or a dialog; whoever owns those connects here.
    void editRequested(qint64 messageId);
    void deleteRequested(qint64 messageId);
    void quoteRequested(qint64 messageId);
    void createPollRequested();
    void deleteAttachmentRequested(qint64 messageId, qint64 attachmentId);
    // A jump reached its row (after centring it).
    void jumped(qint64 messageId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void buildComposer();
    void wireTimeline();
    void wireFocusRequests(std::optional<qint64> routeMessageId);
    void refresh();
    void refreshContext();
    void showStateOf();
    void setHighlight(std::optional<qint64> messageId);
    QCoro::Task<> runJump(qint64 messageId);
    QCoro::Task<> runAction(QCoro::Task<> action, QString prefix);
    AttachmentViewer* openAttachment(qint64 messageId, const MessageAttachment& attachment,
                                     const QUrl& address);
    void notify(const QString& text);
    // Opening the room puts the keyboard in the composer (a jump puts it on its row).
    void focusComposerOnOpen();

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    qint64 m_roomId;
    Timings m_timings;
    ChatRoomModel* m_model = nullptr;
    LoaderImageSource* m_images = nullptr;
    TimelineRowsSync m_sync;

    ChatHeader* m_header = nullptr;
    QProgressBar* m_loading = nullptr;
    QLabel* m_empty = nullptr;
    QProgressBar* m_older = nullptr;
    TimelineView* m_view = nullptr;
    ChatJumpPills* m_pills = nullptr;
    ChatComposerPane* m_composer = nullptr;

    std::optional<qint64> m_highlighted;
    QTimer m_highlightTimer;
    std::optional<qint64> m_lastJumpTarget;
    std::optional<qint64> m_jumpAfterLoad;
    Watched<StateEntry<std::optional<qint64>>> m_focusRequest;
    bool m_focusOnShow = false;
    bool m_inRoute = false; // the router's location is this room now
    bool m_contextSet = false;
    std::optional<QString> m_contextTenant;
};

} // namespace velmio
