/*
 * Applies live room events to the loaded message list and merges a freshly fetched newest page
 * into it. applyRoomEvent dispatches on the kind to one reader per kind. Each reader checks its
 * JSON fields before it looks up the message, and throws std::invalid_argument on a wrong type;
 * the dispatcher turns any throw into a None effect plus a reason. mergeNewestPage rebuilds the
 * list as kept older messages, then the page, then messages that arrived live, and reports which
 * ids were added, replaced or removed.
 */
#include "screens/chat/room_event.h"

#include "models/parse.h"
#include "models/reaction_summary.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <limits>

#include <stdexcept>

namespace velmio {

namespace {

using Effect = RoomEventEffect;

// "message_id" must be an integer; absent gives none, any other type fails the event.
std::optional<qint64> messageIdOf(const QJsonObject& data) {
    // JSON numbers are doubles. A value passes only when toInteger gives back the same number, so
    // 42 is accepted and 42.5 throws.
    const QJsonValue value = data.value(QStringLiteral("message_id"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble() || double(value.toInteger()) != value.toDouble())
        throw std::invalid_argument("message_id is not an integer");
    return value.toInteger();
}

// A linear search that returns the first match, or -1 when the id is not loaded.
qsizetype indexOf(const QList<ChatMessage>& messages, qint64 id) {
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages.at(i).id == id)
            return i;
    }
    return -1;
}

Effect sent(QList<ChatMessage>& messages, const QJsonObject& data) {
    const QJsonValue value = data.value(QStringLiteral("message"));
    // A missing "message" or one that is not an object gives None with no error reported, unlike a
    // bad message_id.
    if (!value.isObject())
        return {};
    ChatMessage message = ChatMessage::fromJson(value.toObject());
    if (indexOf(messages, message.id) >= 0)
        return {}; // the copy in the list stays
    const qint64 id = message.id;
    messages.append(std::move(message));
    return {Effect::Kind::Appended, id};
}

Effect updated(QList<ChatMessage>& messages, const QJsonObject& data) {
    const QJsonValue value = data.value(QStringLiteral("message"));
    if (!value.isObject())
        return {};
    const ChatMessage edit = ChatMessage::fromJson(value.toObject());
    const qsizetype at = indexOf(messages, edit.id);
    if (at < 0)
        return {};
    // Only the body and the edit time come from the event; the loaded copy's reactions, pin and
    // other fields stay.
    messages[at] = messages.at(at).copyWith({.body = edit.body, .editedAt = edit.editedAt});
    return {Effect::Kind::Replaced, edit.id};
}

Effect deleted(QList<ChatMessage>& messages, const QJsonObject& data) {
    const auto id = messageIdOf(data);
    if (!id)
        return {};
    // Removes every entry with the id. When nothing was loaded with that id, the effect is None.
    const auto removed =
        messages.removeIf([&](const ChatMessage& message) { return message.id == *id; });
    return removed > 0 ? Effect{Effect::Kind::Removed, *id} : Effect{};
}

Effect reactions(QList<ChatMessage>& messages, const QJsonObject& data) {
    const auto id = messageIdOf(data);
    const QJsonValue list = data.value(QStringLiteral("reactions"));
    // An absent or null list gives an empty summary, which clears the message's reactions.
    if (!list.isUndefined() && !list.isNull() && !list.isArray())
        throw std::invalid_argument("reactions is not a list");
    QList<ReactionSummary> summary;
    for (const QJsonValue& element : list.toArray()) {
        if (!element.isObject())
            throw std::invalid_argument("a reaction is not an object");
        summary.append(ReactionSummary::fromJson(element.toObject()));
    }
    // The fields are checked even when the id is missing or the message is not loaded; either case
    // then gives None.
    const qsizetype at = id ? indexOf(messages, *id) : -1;
    if (at < 0)
        return {};
    messages[at] = messages.at(at).copyWith({.reactionSummary = summary});
    return {Effect::Kind::Replaced, *id};
}

Effect pin(QList<ChatMessage>& messages, const QJsonObject& data) {
    const auto id = messageIdOf(data);
    const QJsonValue pinnedAt = data.value(QStringLiteral("pinned_at"));
    const QJsonValue pinnedBy = data.value(QStringLiteral("pinned_by"));
    // An absent or null pin time means the event unpins.
    const bool noTime = pinnedAt.isUndefined() || pinnedAt.isNull();
    if (!noTime && !pinnedAt.isString())
        throw std::invalid_argument("pinned_at is not a text");
    std::optional<qint64> by;
    if (!pinnedBy.isUndefined() && !pinnedBy.isNull()) {
        if (!pinnedBy.isDouble() || double(pinnedBy.toInteger()) != pinnedBy.toDouble())
            throw std::invalid_argument("pinned_by is not an integer");
        by = pinnedBy.toInteger();
    }
    const qsizetype at = id ? indexOf(messages, *id) : -1;
    if (at < 0)
        return {};
    // The old pin is always cleared first and set again only when a time is given, so both fields
    // are replaced together.
    ChatMessage changed = messages.at(at).copyWith({.clearPin = true});
    if (!noTime) // a time that does not parse leaves no pin time, but the pinning user is set
        changed = changed.copyWith({.pinnedAt = parseDateTime(pinnedAt), .pinnedBy = by});
    messages[at] = std::move(changed);
    return {Effect::Kind::Replaced, *id};
}

} // namespace

RoomEventEffect applyRoomEvent(QList<ChatMessage>& messages, LiveEventKind kind,
                               const QJsonObject& data, QString* error) {
    // Every reader checks its values before it touches the list, so a failure changes nothing.
    Effect effect;
    try {
        switch (kind) {
        case LiveEventKind::MessageSent:
            effect = sent(messages, data);
            break;
        case LiveEventKind::MessageUpdated:
            effect = updated(messages, data);
            break;
        case LiveEventKind::MessageDeleted:
            effect = deleted(messages, data);
            break;
        case LiveEventKind::ReactionToggled:
            effect = reactions(messages, data);
            break;
        case LiveEventKind::PinToggled:
            effect = pin(messages, data);
            break;
        default:
            return {};
        }
    } catch (const std::exception& e) {
        // The reason is reported only when the caller passed somewhere to put it.
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
    return effect;
}

NewestPageMerge mergeNewestPage(QList<ChatMessage>& messages, const MessagePage& page,
                                qint64 newestBefore) {
    NewestPageMerge result;
    QSet<qint64> inPage;
    // While the page has no older messages, the floor stays at the minimum, so the page covers
    // every loaded id up to newestBefore.
    qint64 floor = std::numeric_limits<qint64>::min();
    for (const auto& message : page.messages)
        inPage.insert(message.id);
    // With older messages still on the server, the page is authoritative only from its smallest id
    // upwards.
    if (page.hasMore && !page.messages.isEmpty()) {
        floor = page.messages.first().id;
        for (const auto& message : page.messages)
            floor = std::min(floor, message.id);
    } else if (page.hasMore) {
        return result; // older messages but no newest ones: nothing to go by
    }
    QSet<qint64> loaded;
    for (const auto& message : std::as_const(messages))
        loaded.insert(message.id);
    const bool anyOlderLoaded = std::any_of(messages.cbegin(), messages.cend(),
                                            [&](const auto& m) { return m.id <= newestBefore; });
    // Example: newestBefore 10 with ids 1 to 10 loaded. A page of 30 to 50 that has more gives
    // floor 30 > 10, so there is a gap; a page of 5 to 25 gives floor 5 and no gap.
    result.gap = page.hasMore && anyOlderLoaded && floor > newestBefore;

    QList<ChatMessage> older;
    QList<ChatMessage> later;
    // Example without a gap: newestBefore 10, a page from 5 to 20, and loaded ids 3, 7 and 12,
    // none of them in the page. Then 3 goes to older, 7 is removed and 12 goes to later. With a
    // gap, every loaded id up to newestBefore that is not in the page is dropped.
    for (const auto& message : std::as_const(messages)) {
        if (inPage.contains(message.id))
            continue;
        if (message.id > newestBefore)
            later.append(message); // arrived live while the page was on its way
        else if (message.id < floor && !result.gap)
            older.append(message);
        else
            result.removed.append(message.id);
    }
    for (const auto& message : page.messages)
        (loaded.contains(message.id) ? result.replaced : result.added).append(message.id);
    if (result.gap)
        result.removed.clear(); // not known to be deleted, only no longer shown
    // Messages in the page take the page's order and replace their loaded copies.
    messages = older + page.messages + later;
    return result;
}

} // namespace velmio
