/*
 * Builds three lookups from the generated shortcode table once per process: code to emoji, emoji
 * without U+FE0F to its shortest code, and the codes in table order for searching. replaceIn scans
 * text for pairs of colons and swaps each well-formed known code for its emoji, copying everything
 * else as typed.
 */
#include "screens/chat/emoji/emoji_shortcodes.h"

#include <algorithm>

namespace velmio {

namespace {

struct EmojiShortcodeRecord {
    const char* code;
    const char* emoji;
};

#include "velmio/emoji_shortcode_data.inc"

QString withoutPresentation(QString emoji) {
    return emoji.remove(QChar(0xFE0F));
}

} // namespace

const EmojiShortcodes& EmojiShortcodes::instance() {
    static const EmojiShortcodes shortcodes;
    return shortcodes;
}

EmojiShortcodes::EmojiShortcodes() {
    for (const EmojiShortcodeRecord& record : emojiShortcodeRecords) {
        const QString code = QString::fromUtf8(record.code);
        const QString emoji = QString::fromUtf8(record.emoji);
        m_codes << code;
        m_emoji.insert(code, emoji);
        const QString key = withoutPresentation(emoji);
        // The shortest name is the one to offer (":+1:" before ":thumbsup:").
        const auto known = m_codeOf.constFind(key);
        // On a tie in length, the record that came first stays.
        if (known == m_codeOf.cend() || code.size() < known->size())
            m_codeOf.insert(key, code);
    }
}

QString EmojiShortcodes::emojiFor(const QString& code) const {
    return m_emoji.value(code);
}

QString EmojiShortcodes::codeFor(const QString& emoji) const {
    return m_codeOf.value(withoutPresentation(emoji));
}

QStringList EmojiShortcodes::codesMatching(const QString& text) const {
    QStringList starting;
    QStringList containing;
    // An empty query matches nothing rather than every code.
    if (text.isEmpty())
        return starting;
    for (const QString& code : m_codes) {
        if (code.startsWith(text))
            starting << code;
        else if (code.contains(text))
            containing << code;
    }
    return starting + containing;
}

bool EmojiShortcodes::isCodeCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'+' ||
           c == u'-';
}

QString EmojiShortcodes::replaceIn(const QString& text) const {
    if (!text.contains(u':'))
        return text;
    QString out;
    qsizetype copied = 0;
    qsizetype open = text.indexOf(u':');
    while (open >= 0) {
        const qsizetype close = text.indexOf(u':', open + 1);
        if (close < 0)
            break;
        const QString code = text.mid(open + 1, close - open - 1);
        const bool wellFormed =
            !code.isEmpty() && std::all_of(code.cbegin(), code.cend(), isCodeCharacter);
        const QString emoji = wellFormed ? emojiFor(code) : QString();
        // For "a:b:tada:", ":b:" is tried first; b is unknown, so the search restarts at its
        // closing colon and ":tada:" is still found.
        if (emoji.isEmpty()) {
            open = close; // the closing colon may open the next one
            continue;
        }
        // copied marks the end of the text already put into out. The gap before the code goes in
        // unchanged, then the emoji, and the search resumes after the closing colon, so that colon
        // cannot open another code.
        out += QStringView(text).mid(copied, open - copied);
        out += emoji;
        copied = close + 1;
        open = text.indexOf(u':', copied);
    }
    // The tail after the last replacement, including any unmatched colon, is kept as typed.
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace velmio
