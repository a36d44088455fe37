/*
 * Keeps the recent emoji list and the skin tone in the user's preferences, checking both on every
 * read and write. The recents hold only emoji the catalogue knows, each once and at most limit of
 * them, and the tone stays within 0 to toneCount.
 */
#include "screens/chat/emoji/emoji_recents.h"

#include "core/user_preferences.h"
#include "screens/chat/emoji/emoji_catalogue.h"

namespace velmio {

namespace {

const QString recentKey = QStringLiteral("emoji/recent");
const QString toneKey = QStringLiteral("emoji/tone");

} // namespace

QStringList EmojiRecents::load() {
    // What is stored is the user's file: keep only emoji we know, each once, within the bound.
    const QStringList stored = userPreferences()->value(recentKey).toStringList();
    QStringList recents;
    for (const QString& emoji : stored) {
        if (recents.size() >= limit)
            break;
        if (EmojiCatalogue::instance().indexOf(emoji) >= 0 && !recents.contains(emoji))
            recents << emoji;
    }
    return recents;
}

void EmojiRecents::note(const QString& emoji) {
    if (EmojiCatalogue::instance().indexOf(emoji) < 0)
        return;
    // Going through load() first means an entry the catalogue no longer knows, or a duplicate, is
    // dropped before the list is written back.
    QStringList recents = load();
    recents.removeAll(emoji);
    recents.prepend(emoji);
    while (recents.size() > limit)
        recents.removeLast();
    userPreferences()->setValue(recentKey, recents);
}

int EmojiRecents::tone() {
    const int stored = userPreferences()->value(toneKey, 0).toInt();
    // A stored value out of range, or one that is not a number (toInt gives 0 then), falls back to
    // no tone.
    return stored >= 0 && stored <= EmojiCatalogue::toneCount ? stored : 0;
}

void EmojiRecents::setTone(int tone) {
    if (tone >= 0 && tone <= EmojiCatalogue::toneCount)
        userPreferences()->setValue(toneKey, tone);
}

} // namespace velmio
