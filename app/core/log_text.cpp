#include "core/log_text.h"

namespace velmio::logtext {

namespace {

QString escaped(char16_t c, Escapes style) {
    if (style == Escapes::Json)
        return QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    switch (c) {
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\t':
        return QStringLiteral("\\t");
    default:
        return c < 0x100 ? QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'))
                         : QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    }
}

// A JSON document's C0 controls are its own layout (line breaks and indentation): Qt's writer
// already escapes every C0 inside strings, so only the rest needs escaping there.
bool needsEscape(char16_t c, Escapes style) {
    return isControl(c) && (style != Escapes::Json || c >= 0x20);
}

} // namespace

bool isControl(char16_t c) {
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
        return true;
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString escapeControls(const QString& text, Escapes style) {
    qsizetype first = 0;
    while (first < text.size() && !needsEscape(text.at(first).unicode(), style))
        ++first;
    if (first == text.size())
        return text;
    QString out = text.left(first);
    out.reserve(text.size() + 16);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (needsEscape(c, style))
            out += escaped(c, style);
        else
            out += QChar(c);
    }
    return out;
}

QString outside(const QString& text, qsizetype limit) {
    // Escape only what can be kept, so a huge text costs no more than its head.
    QString safe = escapeControls(text.left(limit + 1));
    if (safe.size() <= limit && text.size() <= limit)
        return safe;
    qsizetype cut = std::min(limit, safe.size());
    if (cut > 0 && safe.at(cut - 1).isHighSurrogate())
        --cut;
    safe.truncate(cut);
    return safe;
}

QString url(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo);
}

} // namespace velmio::logtext
