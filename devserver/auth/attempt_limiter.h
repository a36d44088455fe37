#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace velmio::devserver {

// Counts failures per key (an account, an address, a code) in a sliding window; past the limit the
// key is refused until its oldest failure leaves the window.
class AttemptLimiter {
public:
    AttemptLimiter(int limit, int windowSeconds)
        : limit_(limit)
        , windowSeconds_(windowSeconds) {}

    bool isBlocked(const QString& key, const QDateTime& now);
    void recordFailure(const QString& key, const QDateTime& now);
    // Forgets the key's failures (after a success).
    void clear(const QString& key) { failures_.remove(key); }

private:
    void prune(const QString& key, const QDateTime& now);
    int limit_;
    int windowSeconds_;
    QHash<QString, QList<QDateTime>> failures_;
};

} // namespace velmio::devserver
