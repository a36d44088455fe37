/*
 * Builds a Poll and its per-option tallies from a server answer without failing on malformed
 * parts, and writes them back out. fromJson reads the plain fields through lenient helpers. It
 * reads the options through optionsOf and the tally through tallyOf, which passes each usable
 * entry to offer. toJson turns the tally map back into an object keyed by each index as decimal
 * text.
 */
#include "models/poll.h"

#include "models/json_fields.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

namespace {

// Drops negative indexes and entries that are not objects. QMap::insert overwrites, so a later
// entry with the same index replaces an earlier one.
void offer(QMap<qint64, PollOption>& tally, qint64 index, const QJsonValue& value) {
    if (index < 0 || !value.isObject())
        return;
    tally.insert(index, PollOption::fromJson(value.toObject()));
}

// The tally comes as a list (by position) or as an object keyed by the index's text.
QMap<qint64, PollOption> tallyOf(const QJsonValue& value) {
    QMap<qint64, PollOption> tally;
    if (value.isArray()) {
        const QJsonArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            offer(tally, i, list.at(i));
    } else if (value.isObject()) {
        const QJsonObject entries = value.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            // Keys that parseIntText cannot read are skipped. For example, {"2": {...}, "x":
            // {...}} gives a tally with only index 2.
            if (const auto index = parseIntText(it.key()))
                offer(tally, *index, it.value());
        }
    }
    return tally;
}

QStringList optionsOf(const QJsonValue& value) {
    QStringList options;
    // A missing or non-array "options" gives an empty list rather than an error.
    if (!value.isArray())
        return options;
    const QJsonArray list = value.toArray();
    options.reserve(list.size());
    // Every element goes through jsonTextForm, so the list keeps one entry per element whatever
    // its JSON type.
    for (const QJsonValue& option : list)
        options.append(jsonTextForm(option));
    return options;
}

} // namespace

Poll Poll::fromJson(const QJsonObject& json) {
    Poll poll;
    poll.id = fields::intOrZero(json, "id"_L1);
    poll.question = fields::textOr(json, "question"_L1, {});
    poll.options = optionsOf(json.value("options"_L1));
    poll.multiple = parseBool(json.value("multiple"_L1));
    poll.closesAt = parseDateTime(json.value("closes_at"_L1));
    poll.tally = tallyOf(json.value("tally"_L1));
    return poll;
}

QJsonObject Poll::toJson() const {
    QJsonObject tallyJson;
    // Keys become decimal text, the same form the object form of the tally is read from.
    for (auto it = tally.begin(); it != tally.end(); ++it)
        tallyJson.insert(QString::number(it.key()), it.value().toJson());
    return QJsonObject{
        {"id"_L1, id},
        {"question"_L1, question},
        {"options"_L1, QJsonArray::fromStringList(options)},
        {"multiple"_L1, multiple},
        {"closesAt"_L1, fields::toJson(closesAt)},
        {"tally"_L1, tallyJson},
    };
}

} // namespace velmio
