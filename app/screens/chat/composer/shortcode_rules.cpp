/*
 * Finds the shortcode being typed and builds its suggestions from two sources. The shortcode table
 * is used only when the query holds only code characters; the emoji catalogue's search follows.
 * Both feed one helper that drops repeats and stops at maxRows.
 */
#include "screens/chat/composer/shortcode_rules.h"

#include "screens/chat/emoji/emoji_catalogue.h"
#include "screens/chat/emoji/emoji_shortcodes.h"

#include <QSet>

#include <algorithm>

namespace velmio::shortcode {

namespace {

QString nameOf(const QString& emoji) {
    const EmojiCatalogue& catalogue = EmojiCatalogue::instance();
    const int index = catalogue.indexOf(emoji);
    return index < 0 ? QString() : catalogue.at(index).name();
}

} // namespace

std::optional<int> openAt(const QString& text, int caret) {
    // The loop walks back from the caret: a blank ends the search with nothing, and the first
    // colon decides. For "a :sm" with the caret at 5, the colon at 2 has 2 characters after it and
    // a blank before it, so 2 is returned.
    caret = std::min(caret, int(text.size()));
    for (int i = caret - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c.isSpace())
            return std::nullopt;
        if (c != u':')
            continue;
        if (caret - i - 1 < minQuery)
            return std::nullopt;
        if (i > 0 && !text.at(i - 1).isSpace())
            return std::nullopt;
        return i;
    }
    return std::nullopt;
}

QList<Suggestion> suggestions(const QString& query) {
    const QString folded = query.toLower();
    QList<Suggestion> rows;
    QSet<QString> seen;
    const auto add = [&](const QString& emoji, const QString& code, const QString& name) {
        QString key = emoji;
        // The key drops U+FE0F, so two spellings of one emoji that differ only by it count once.
        key.remove(QChar(0xFE0F));
        if (rows.size() < maxRows && !seen.contains(key)) {
            seen.insert(key);
            rows.push_back({emoji, code, name});
        }
    };
    const EmojiShortcodes& shortcodes = EmojiShortcodes::instance();
    if (std::all_of(folded.cbegin(), folded.cend(), EmojiShortcodes::isCodeCharacter)) {
        for (const QString& code : shortcodes.codesMatching(folded)) {
            if (rows.size() >= maxRows)
                break;
            const QString emoji = shortcodes.emojiFor(code);
            add(emoji, code, nameOf(emoji));
        }
    }
    const EmojiCatalogue& catalogue = EmojiCatalogue::instance();
    // The catalogue is searched with the query as typed, not the lowered one.
    for (const int index : catalogue.search(query)) {
        if (rows.size() >= maxRows)
            break;
        const EmojiCatalogue::Entry& entry = catalogue.at(index);
        add(entry.emoji, shortcodes.codeFor(entry.emoji), entry.name());
    }
    return rows;
}

} // namespace velmio::shortcode
