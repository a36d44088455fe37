#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

namespace velmio::devserver {

class PusherServer;

// Keeps the demo alive: the seeded users come online, go away and back, type in their rooms
// and now and then post; users signed in for real are left to their humans. Posting goes through
// the REST side (`post`), so it raises the same server events as a real message.
class DemoActivity : public QObject {
    Q_OBJECT
public:
    struct User {
        qint64 id = 0;
        QString name;
        QString avatarUrl;
        QList<qint64> roomIds;
    };
    using Post = std::function<void(qint64 userId, qint64 roomId, const QString& body)>;

    struct Timing {
        std::chrono::milliseconds tick = std::chrono::seconds(5);
        // Between the typing notice and the message it announces.
        std::chrono::milliseconds typingToPost = std::chrono::milliseconds(2500);
    };

    DemoActivity(PusherServer& server, QList<User> users, Post post, Timing timing,
                 QObject* parent = nullptr);

    // Brings every user online and starts the ticks.
    void start();

private:
    void onTick();
    QList<const User*> idleActors() const;
    void typeAndMaybePost(const User& user, bool post);
    void toggleAway(const User& user);

    PusherServer& m_server;
    QList<User> m_users;
    Post m_post;
    Timing m_timing;
    QTimer m_ticker;
    QRandomGenerator m_random;
    QHash<qint64, bool> m_away;
};

} // namespace velmio::devserver
