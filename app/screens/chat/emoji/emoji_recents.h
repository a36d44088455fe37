#pragma once

#include <QString>
#include <QStringList>

namespace velmio {

// The emoji the user chose lately, most recent first and at most `limit`, and the skin tone
// last picked; both kept in the user's preferences (QSettings) across runs.
class EmojiRecents {
public:
    static constexpr int limit = 36; // four rows of the picker's grid

    static QStringList load();
    // Puts `emoji` first (once) and drops what falls past the limit.
    static void note(const QString& emoji);

    static int tone(); // 0 for none, 1 to 5 light to dark
    static void setTone(int tone);
};

} // namespace velmio
