/*
 * Builds the header's and typing line's texts from a room, the presence sets and a map of typists.
 * Each function is free of widget state, so its result depends only on its arguments.
 */
#include "screens/chat/header/chat_header_rules.h"

#include <QList>

namespace velmio {

QString subtitleFor(const Room& room, int memberCount, const QSet<qint64>& online,
                    const QSet<qint64>& away) {
    const QString members = QString::number(memberCount);
    if (room.type == QLatin1String("direct")) {
        // A direct room with no partner, or whose partner is not in `online`, reads as offline.
        // Away is checked only after that, so a partner who is in `away` but not in `online` still
        // reads as offline.
        if (!room.partner || !online.contains(room.partner->id))
            return QStringLiteral("オフライン");
        return away.contains(room.partner->id) ? QStringLiteral("離席中")
                                               : QStringLiteral("オンライン");
    }
    if (room.isGroupDm()) {
        int partnersOnline = 0;
        // Only the ids in `partners` are counted. For example, three partners of whom two are
        // online give 2 after the member count.
        for (const auto& partner : room.partners)
            partnersOnline += online.contains(partner.id) ? 1 : 0;
        return QStringLiteral("グループDM (") + members + QStringLiteral("人) ・ オンライン ") +
               QString::number(partnersOnline);
    }
    return QStringLiteral("グループチャット (") + members + QStringLiteral("人)");
}

bool shouldShowOnlineDot(const Room& room, const QSet<qint64>& online) {
    return room.type == QLatin1String("direct") && room.partner &&
           online.contains(room.partner->id);
}

std::optional<QString> truncateText(const std::optional<QString>& text, int n) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Counted in code points, so a cut never splits a surrogate pair.
    const QList<uint> points = trimmed.toUcs4();
    // With n = 40, a text of 45 code points keeps its first 40 plus the ellipsis, 41 in all. A
    // text of exactly 40 comes back trimmed and uncut.
    if (points.size() <= n)
        return trimmed;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), n) +
           QStringLiteral("…");
}

QString typingLineText(const QMap<qint64, QString>& typists, std::optional<qint64> selfId) {
    // The copy leaves the caller's map untouched. Names come out in ascending id order, so the
    // two-name form lists the lower id first.
    QMap<qint64, QString> others = typists;
    if (selfId)
        others.remove(*selfId);
    const auto names = others.values();
    switch (names.size()) {
    case 0:
        return {};
    case 1:
        return names[0] + QStringLiteral(" が入力中...");
    case 2:
        return names[0] + QStringLiteral(" と ") + names[1] + QStringLiteral(" が入力中...");
    default:
        return QString::number(names.size()) + QStringLiteral(" 人が入力中...");
    }
}

QString backLocationFor(const std::optional<Room>& room) {
    // An unloaded room leads to the room list.
    return room && room->isDmFamily() ? QStringLiteral("/dm") : QStringLiteral("/rooms");
}

} // namespace velmio
