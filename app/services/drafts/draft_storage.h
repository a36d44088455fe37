#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QSettings;

namespace velmio {

// The composer's unsent text per room, kept in the preferences store under
// "velmio-draft-room-<id>". Writes are debounced: each `save` replaces the one pending
// write and restarts the timer, so continuous typing writes nothing until it pauses, and a
// killed program loses at most the last pause's worth of typing. An empty text removes the
// room's entry instead of storing "".
class DraftStorage : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds debounce{300};

    // `settingsPath` empty: the user's preferences store of the program; otherwise an INI
    // file at that path (tests).
    explicit DraftStorage(QString settingsPath = {}, QObject* parent = nullptr);
    ~DraftStorage() override;

    // The room's stored text, "" when there is none. The pending write is not looked at.
    QCoro::Task<QString> load(qint64 roomId);
    // Replaces the pending write with this room's text and restarts the timer.
    void save(qint64 roomId, QString text);
    // Writes the pending text at once.
    QCoro::Task<> flush();
    // Drops the pending write (of whatever room) and removes the room's entry.
    QCoro::Task<> clear(qint64 roomId);

    bool hasPendingWrite() const { return m_pendingKey.has_value(); }
    static QString keyFor(qint64 roomId);

Q_SIGNALS:
    // A write reached the store (tests and diagnostics).
    void written(const QString& key);

private:
    QCoro::Task<> flushInternal();
    void writeNow(const QString& key, const QString& text);
    QSettings& settings();

    QString m_settingsPath;
    QSettings* m_settings = nullptr;
    QTimer m_timer;
    std::optional<QString> m_pendingKey;
    std::optional<QString> m_pendingText;
};

} // namespace velmio
