/*
 * Keeps the failure times for each key. Every call first prunes that key's entries older than now
 * minus the window, and erases the key when none remain, so isBlocked counts only recent failures
 * against the limit.
 */
#include "auth/attempt_limiter.h"

namespace velmio::devserver {

void AttemptLimiter::prune(const QString& key, const QDateTime& now) {
    auto it = failures_.find(key);
    if (it == failures_.end())
        return;
    const QDateTime horizon = now.addSecs(-windowSeconds_);
    it->removeIf([&](const QDateTime& at) { return at < horizon; });
    if (it->isEmpty())
        failures_.erase(it);
}

bool AttemptLimiter::isBlocked(const QString& key, const QDateTime& now) {
    prune(key, now);
    // With limit 5, a key with five failures inside the window is blocked. It is free again once
    // one failure falls outside the window.
    return failures_.value(key).size() >= limit_;
}

void AttemptLimiter::recordFailure(const QString& key, const QDateTime& now) {
    prune(key, now);
    failures_[key].append(now);
}

} // namespace velmio::devserver
