#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace velmio {

class ChatRoomModel;
class TimelineJumpPill;
class TimelineView;

// The timeline's two ways to where the user is not looking: "新しいメッセージ" at the bottom
// when someone else's message arrives while the user reads history (a press goes to the
// newest), and "未読の先頭へ" at the top while the first unread message lies above the loaded
// page (a press loads back to it, with the older-page progress row, and shows it).
class ChatJumpPills : public QObject {
    Q_OBJECT
public:
    ChatJumpPills(ChatRoomModel* model, TimelineView* view, QObject* parent = nullptr);

    // After the rows were brought up to date with the model.
    void update();

    TimelineJumpPill* newMessages() const { return m_newMessages; }
    TimelineJumpPill* firstUnread() const { return m_firstUnread; }

private:
    bool firstUnreadIsAbove() const;
    QCoro::Task<> goToFirstUnread();
    void showUnreadDivider();

    ChatRoomModel* m_model;
    QPointer<TimelineView> m_view;
    TimelineJumpPill* m_newMessages;
    TimelineJumpPill* m_firstUnread;
    std::optional<qint64> m_newestSeen;
    bool m_goingBack = false;
};

} // namespace velmio
