/*
 * Ranks rooms against a typed query. Both sides are NFKC-normalised, case-folded and trimmed.
 * matchTier then picks the strongest relation: equal, prefix, substring or in-order subsequence.
 * rankRooms drops non-matching names and stable-sorts the rest.
 */
#include "screens/switcher/switcher_ranking.h"

#include <algorithm>

namespace velmio::switcher {

namespace {

// NFKC folds full-width Latin and half-width katakana into their usual forms; case folding
// only changes scripts with case, so kana and kanji stay as typed.
QString folded(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded().trimmed();
}

bool isSubsequence(const QString& query, const QString& name) {
    // Greedy left to right: each character is sought after the previous match, so "gn" in
    // "general" matches at 0 and 2.
    qsizetype at = 0;
    for (const QChar c : query) {
        at = name.indexOf(c, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

} // namespace

std::optional<MatchTier> matchTier(const QString& query, const QString& name) {
    const QString q = folded(query);
    const QString n = folded(name);
    // Checked after folding, so a query of only spaces also matches everything.
    if (q.isEmpty())
        return MatchTier::Subsequence;
    if (n == q)
        return MatchTier::Exact;
    if (n.startsWith(q))
        return MatchTier::Prefix;
    if (n.contains(q))
        return MatchTier::Substring;
    if (isSubsequence(q, n))
        return MatchTier::Subsequence;
    return std::nullopt;
}

QList<Room> rankRooms(const QList<Room>& rooms, const QString& query) {
    struct Ranked {
        Room room;
        MatchTier tier;
    };
    QList<Ranked> ranked;
    for (const Room& room : rooms) {
        if (const auto tier = matchTier(query, room.displayName()))
            ranked.append({room, *tier});
    }
    // Unread rooms come before read ones, then the higher tier wins; stable_sort keeps the input
    // order among equals, so an unread subsequence match precedes a read exact match.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        const bool aUnread = a.room.unreadCount > 0;
        const bool bUnread = b.room.unreadCount > 0;
        if (aUnread != bUnread)
            return aUnread;
        return a.tier > b.tier;
    });
    QList<Room> result;
    result.reserve(ranked.size());
    for (const Ranked& entry : ranked)
        result.append(entry.room);
    return result;
}

} // namespace velmio::switcher
