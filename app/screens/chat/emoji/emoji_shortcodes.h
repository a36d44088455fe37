#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmio {

// Shortcodes such as ":tada:" and ":white_check_mark:" (GitHub's and Slack's names, generated
// at build time from emojibase's presets). Unknown names are no shortcodes and stay as typed.
class EmojiShortcodes {
public:
    static const EmojiShortcodes& instance();

    // The emoji of `code` (without colons), "" when there is none.
    QString emojiFor(const QString& code) const;
    // The emoji's first shortcode, "" when it has none.
    QString codeFor(const QString& emoji) const;
    // Every code that starts with `prefix`, in code order, then those that contain it.
    QStringList codesMatching(const QString& text) const;
    // `text` with each ":known_code:" drawn as its emoji.
    QString replaceIn(const QString& text) const;
    // The same, for callers that take a plain function.
    static QString drawn(const QString& text) { return instance().replaceIn(text); }

    // A character a shortcode may hold (lower-case Latin letters, digits, "_", "+", "-").
    static bool isCodeCharacter(QChar c);

private:
    EmojiShortcodes();

    QStringList m_codes; // sorted
    QHash<QString, QString> m_emoji;
    QHash<QString, QString> m_codeOf; // emoji without U+FE0F → first code
};

} // namespace velmio
