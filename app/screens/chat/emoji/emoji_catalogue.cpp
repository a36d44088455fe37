/*
 * Turns the generated tables into the process-wide catalogue on the first call of instance(). The
 * constructor copies the groups, then turns each emoji record into an Entry: it appends the
 * entry's index to its group, files the emoji and its tones in m_index without U+FE0F, and
 * precomputes folded search terms. indexOf and search read only those structures, and search folds
 * the query the same way as the terms so both sides compare alike.
 */
#include "screens/chat/emoji/emoji_catalogue.h"

#include <algorithm>

namespace velmio {

namespace {

struct EmojiGroupRecord {
    const char* name;
};

// One row of the included table; a tone pointer is null where the emoji has no such variant.
struct EmojiRecord {
    const char* emoji;
    int group;
    const char* nameJa;
    const char* nameEn;
    const char* keywordsJa;
    const char* keywordsEn;
    const char* tones[EmojiCatalogue::toneCount];
};

#include "velmio/emoji_catalogue_data.inc"

QString groupLabel(const QString& key) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("Smileys & Emotion"), QStringLiteral("スマイリーと感情")},
        {QStringLiteral("People & Body"), QStringLiteral("人と体")},
        {QStringLiteral("Animals & Nature"), QStringLiteral("動物と自然")},
        {QStringLiteral("Food & Drink"), QStringLiteral("食べ物と飲み物")},
        {QStringLiteral("Travel & Places"), QStringLiteral("旅行と場所")},
        {QStringLiteral("Activities"), QStringLiteral("アクティビティ")},
        {QStringLiteral("Objects"), QStringLiteral("物")},
        {QStringLiteral("Symbols"), QStringLiteral("記号")},
        {QStringLiteral("Flags"), QStringLiteral("旗")},
    };
    // An unknown group keeps its English key as its label.
    return labels.value(key, key);
}

QStringList splitKeywords(const char* text) {
    // Keywords are '|'-separated, and empty parts are dropped: "a||b" gives a and b.
    return QString::fromUtf8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QString withoutPresentationSelector(QString text) {
    // Removing U+FE0F lets an emoji with and without the selector find the same index key.
    return text.remove(QChar(0xFE0F));
}

} // namespace

QString EmojiCatalogue::Entry::withTone(int tone) const {
    // withTone(3) reads tones[2]; tone 0, a tone out of range or an empty slot gives the emoji
    // itself.
    if (tone < 1 || tone > toneCount || tones[size_t(tone - 1)].isEmpty())
        return emoji;
    return tones[size_t(tone - 1)];
}

const EmojiCatalogue& EmojiCatalogue::instance() {
    static const EmojiCatalogue catalogue;
    return catalogue;
}

EmojiCatalogue::EmojiCatalogue() {
    for (const EmojiGroupRecord& record : emojiGroupRecords) {
        Group group;
        group.key = QString::fromUtf8(record.name);
        group.label = groupLabel(group.key);
        m_groups << group;
    }
    m_entries.reserve(qsizetype(std::size(emojiRecords)));
    for (const EmojiRecord& record : emojiRecords) {
        Entry entry;
        entry.emoji = QString::fromUtf8(record.emoji);
        // A group number outside the table is pulled to the nearest group.
        entry.group = std::clamp(record.group, 0, int(m_groups.size()) - 1);
        entry.nameJa = QString::fromUtf8(record.nameJa);
        entry.nameEn = QString::fromUtf8(record.nameEn);
        entry.keywordsJa = splitKeywords(record.keywordsJa);
        entry.keywordsEn = splitKeywords(record.keywordsEn);
        for (int t = 0; t < toneCount; ++t) {
            if (record.tones[t])
                entry.tones[size_t(t)] = QString::fromUtf8(record.tones[t]);
        }
        // Names come before keywords; empty names are skipped, so an entry without a Japanese name
        // gets only its English one.
        for (const QStringList& words :
             {QStringList{entry.nameJa, entry.nameEn}, entry.keywordsJa, entry.keywordsEn}) {
            for (const QString& word : words) {
                if (!word.isEmpty())
                    entry.searchTerms << fold(word);
            }
        }
        const int index = int(m_entries.size());
        m_index.insert(withoutPresentationSelector(entry.emoji), index);
        for (const QString& tone : entry.tones) {
            if (!tone.isEmpty())
                m_index.insert(withoutPresentationSelector(tone), index);
        }
        Group& group = m_groups[entry.group];
        // The first entry of a group in table order becomes its icon.
        if (group.icon.isEmpty())
            group.icon = entry.emoji;
        group.entries << index;
        m_entries << std::move(entry);
    }
}

int EmojiCatalogue::indexOf(const QString& emoji) const {
    return m_index.value(withoutPresentationSelector(emoji), -1);
}

// Trims and case-folds, then shifts katakana U+30A1 to U+30F6 down by 0x60; e.g. U+30A2 becomes
// U+3042.
QString EmojiCatalogue::fold(const QString& text) {
    QString folded = text.trimmed().toCaseFolded();
    for (QChar& c : folded) {
        // Katakana to hiragana, so that either script finds the other.
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
            c = QChar(char16_t(c.unicode() - 0x60));
    }
    return folded;
}

QList<int> EmojiCatalogue::search(const QString& query) const {
    // simplified() folds every Unicode blank, so an ideographic space separates words too.
    const QStringList words = fold(query).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString whole = words.join(QLatin1Char(' '));
    QList<std::pair<int, int>> ranked; // (rank, entry): a whole keyword, its start, inside one
    for (int i = 0; i < count(); ++i) {
        const QStringList& terms = m_entries.at(i).searchTerms;
        // Every query word must be a substring of some term, not necessarily the same one.
        const bool all = std::all_of(words.begin(), words.end(), [&](const QString& word) {
            return std::any_of(terms.begin(), terms.end(),
                               [&](const QString& term) { return term.contains(word); });
        });
        if (!all)
            continue;
        // Rank 0 when a term equals the whole query, 1 when one starts with it, else 2; the rank >
        // 1 test keeps an exact match from being lowered. For "cat", the terms {"cat face", "cat"}
        // give 0.
        int rank = 2;
        for (const QString& term : terms) {
            if (term == whole)
                rank = 0;
            else if (rank > 1 && term.startsWith(whole))
                rank = 1;
        }
        ranked.append({rank, i});
    }
    // The stable sort keeps catalogue order within each rank.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<int> found;
    found.reserve(ranked.size());
    for (const auto& [rank, index] : ranked)
        found << index;
    return found;
}

} // namespace velmio
