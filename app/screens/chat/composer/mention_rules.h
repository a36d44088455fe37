#pragma once

#include "screens/chat/composer/mention_member.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmio::mention {

// Rows the picker offers at most besides the everyone entry.
inline constexpr int maxMemberRows = 7;

// Index of the "@" that opens a mention ending at `caret`, if any: the "@" must start the
// text or follow a blank, and no blank may lie between it and the caret.
std::optional<int> openAt(const QString& text, int caret);

// The picker's rows for a query: the everyone entry first when the query is empty or begins
// "channel" or "all", then up to seven candidates whose name contains it (any case).
QList<MentionMember> filtered(const QString& query, const QList<MentionMember>& candidates);

// What a chosen row inserts: "@channel " or "@" + name + " ".
QString insertionFor(const MentionMember& member);

// The wire form: "@" + a candidate's exact name becomes "@u" + id, longest names first so a
// name that extends another is replaced as a whole. "@channel" stays.
QString convertForSend(QString text, QList<MentionMember> candidates);

} // namespace velmio::mention
