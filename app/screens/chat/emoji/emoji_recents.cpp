#include "screens/chat/emoji/emoji_recents.h"

#include "screens/chat/emoji/emoji_catalogue.h"

#include <QCoreApplication>
#include <QSettings>

#include <memory>

namespace velmio {

namespace {

const QString recentKey = QStringLiteral("emoji/recent");
const QString toneKey = QStringLiteral("emoji/tone");

// The user's preferences of this program; without an organisation set, filed under the
// program's own name rather than a shared "Unknown Organization".
std::unique_ptr<QSettings> preferences() {
    const QString program = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    return std::make_unique<QSettings>(organisation.isEmpty() ? program : organisation, program);
}

} // namespace

QStringList EmojiRecents::load() {
    // What is stored is the user's file: keep only emoji we know, each once, within the bound.
    const QStringList stored = preferences()->value(recentKey).toStringList();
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
    QStringList recents = load();
    recents.removeAll(emoji);
    recents.prepend(emoji);
    while (recents.size() > limit)
        recents.removeLast();
    preferences()->setValue(recentKey, recents);
}

int EmojiRecents::tone() {
    const int stored = preferences()->value(toneKey, 0).toInt();
    return stored >= 0 && stored <= EmojiCatalogue::toneCount ? stored : 0;
}

void EmojiRecents::setTone(int tone) {
    if (tone >= 0 && tone <= EmojiCatalogue::toneCount)
        preferences()->setValue(toneKey, tone);
}

} // namespace velmio
