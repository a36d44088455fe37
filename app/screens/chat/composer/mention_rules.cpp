/*
 * Holds the text rules behind mentions: find an open "@" before the caret, narrow the candidates
 * for a query, build the text a chosen row inserts, and rewrite names into id tokens for sending.
 * The composer takes the text after the "@" that openAt finds and passes it to filtered as the
 * query. At send time convertForSend runs over the same candidate list.
 */
#include "screens/chat/composer/mention_rules.h"

#include <algorithm>

namespace velmio::mention {

namespace {

// Any Unicode blank, so that "@" after an ideographic space opens the picker too.
bool isBlank(QChar c) {
    return c.isSpace();
}

} // namespace

std::optional<int> openAt(const QString& text, int caret) {
    // A caret at 0 has nothing before it, and a caret past the end is out of range.
    if (caret <= 0 || caret > text.size())
        return std::nullopt;
    // Walks back from the caret. For example, "hi @ann" with the caret at 7 reaches the "@" at 3,
    // which follows a space, and returns 3. "a@b" returns nothing, because its "@" follows "a".
    for (int i = caret - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (isBlank(c))
            return std::nullopt;
        if (c == u'@') {
            if (i == 0 || isBlank(text.at(i - 1)))
                return i;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QList<MentionMember> filtered(const QString& query, const QList<MentionMember>& candidates) {
    const QString q = query.toLower();
    QList<MentionMember> rows;
    // Prefix tests on the lowered query: "al" and "ch" add the everyone entry, while "x" does not.
    if (q.isEmpty() || QStringLiteral("channel").startsWith(q) ||
        QStringLiteral("all").startsWith(q))
        rows << MentionMember::everyone();
    int members = 0;
    for (const auto& candidate : candidates) {
        // Only members count towards the limit, so the everyone entry can make the list one row
        // longer.
        if (members == maxMemberRows)
            break;
        if (q.isEmpty() || candidate.name.toLower().contains(q)) {
            rows << candidate;
            ++members;
        }
    }
    return rows;
}

QString insertionFor(const MentionMember& member) {
    return member.isEveryone() ? QStringLiteral("@channel ")
                               : QStringLiteral("@") + member.name + QLatin1Char(' ');
}

QString convertForSend(QString text, QList<MentionMember> candidates) {
    // Longest first: with "Ann" and "Anna", "@Anna" becomes Anna's token instead of Ann's token
    // followed by "a". The stable sort keeps the given order among names of equal length.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const MentionMember& a, const MentionMember& b) {
                         return a.name.size() > b.name.size();
                     });
    for (const auto& candidate : candidates) {
        if (candidate.isEveryone() || candidate.name.isEmpty())
            continue;
        text.replace(QStringLiteral("@") + candidate.name,
                     QStringLiteral("@u") + QString::number(candidate.id));
    }
    return text;
}

} // namespace velmio::mention
