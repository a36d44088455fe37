#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace velmio {

// Every fully-qualified emoji of Unicode's list in its order, by group, with CLDR's Japanese
// and English names and keywords; the skin-tone variants of an emoji are held under it. The
// tables are generated at build time; the catalogue is built from them once per process.
class EmojiCatalogue {
public:
    static constexpr int toneCount = 5;

    struct Entry {
        QString emoji;
        int group = 0;
        QString nameJa;
        QString nameEn;
        QStringList keywordsJa;
        QStringList keywordsEn;
        std::array<QString, toneCount> tones; // light to dark; empty when it has none
        QStringList searchTerms;              // names and keywords, folded for matching

        bool hasTones() const { return !tones[0].isEmpty(); }
        // tone 0 is the emoji itself, 1 to 5 its tones (the emoji itself when it has none).
        QString withTone(int tone) const;
        // The Japanese name; the English one where CLDR has no Japanese name yet.
        QString name() const { return nameJa.isEmpty() ? nameEn : nameJa; }
    };

    struct Group {
        QString key;   // Unicode's English group name
        QString label; // what the category bar says
        QString icon;  // the emoji that stands for it
        QList<int> entries;
    };

    static const EmojiCatalogue& instance();

    int count() const { return int(m_entries.size()); }
    const Entry& at(int index) const { return m_entries.at(index); }
    const QList<Group>& groups() const { return m_groups; }
    // The entry of an emoji or of one of its tones; -1 when it is not in the catalogue.
    int indexOf(const QString& emoji) const;
    // Entries whose names or keywords contain every word of `query`, Japanese or English
    // (Latin letters in any case, katakana and hiragana alike); the closest matches first.
    QList<int> search(const QString& query) const;

    static QString fold(const QString& text);

private:
    EmojiCatalogue();

    QList<Entry> m_entries;
    QList<Group> m_groups;
    QHash<QString, int> m_index; // emoji and tone variants, without U+FE0F
};

} // namespace velmio
