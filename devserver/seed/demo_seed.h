#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmio::devserver {

struct ApiContext;
struct RoomRecord;

// The demo data set (`--seed demo`): two tenants, six people, rooms of every kind and a
// history with Markdown, mentions, quotes, reactions, a poll, pins, files and tasks.
// Every account's password is "velmio-demo".
class DemoSeed {
public:
    explicit DemoSeed(ApiContext& context)
        : context_(context) {}
    void run();
    // Whether a store holds the demo data already (its first account exists).
    bool isPresent() const;
    // Gives some demo people and tenants a picture (SVG or PNG) and leaves the others
    // without, so the client shows both pictures and initials. Safe to repeat: a store made
    // before pictures existed gets them on the next start.
    void addPictures();

    static constexpr const char* password = "velmio-demo";

private:
    qint64 room(qint64 tenantId, const QString& type, const QString& name,
                const QList<qint64>& members, const QString& description = {});
    qint64 say(qint64 roomId, qint64 userId, const QString& body, qint64 quoted = 0);
    // A system line (a member joined, a room was renamed), drawn without a bubble.
    qint64 announce(qint64 roomId, qint64 userId, const QString& text);
    // A conversation of `count` lines drawn in turn from `lines` and `speakers`.
    QList<qint64> chatter(qint64 roomId, const QList<qint64>& speakers, const QStringList& lines,
                          int count);
    void attach(qint64 roomId, qint64 messageId, qint64 userId, const QString& name,
                const QByteArray& content);
    void leaveUnread(qint64 roomId, qint64 userId, int unread);
    void decorate(qint64 generalId, qint64 devId, qint64 designId);

    ApiContext& context_;
    QDateTime time_;
    QList<qint64> users_;
};

} // namespace velmio::devserver
