/*
 * Stateless helpers for the chat timeline, apart from function-local statics. They rewrite
 * mentions for display, bold mentions before Markdown parsing, format sizes and times, filter
 * tapped links and work out the signed-in user's rights over a message. permissionsFor builds on
 * canManageGroup; the other functions stand alone and can be called in any order.
 */
#include "screens/chat/timeline/message_rules.h"

#include <QRegularExpression>
#include <QSet>

namespace velmio {

// Text between matches is copied unchanged and each "@u<digits>" match is rewritten. A member name
// wins over the self check, so a signed-in user who is also in `names` is shown by name. Unknown
// ids are rebuilt from the parsed number, so "@u007" comes out as "@u7".
QString expandMentions(const QString& body, const MemberNames& names,
                       std::optional<qint64> selfId) {
    static const QRegularExpression mention(QStringLiteral("@u(\\d+)"));
    QString result;
    qsizetype last = 0;
    auto it = mention.globalMatch(body);
    while (it.hasNext()) {
        const auto match = it.next();
        result += QStringView(body).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        bool ok = false;
        const qint64 id = match.captured(1).toLongLong(&ok);
        // toLongLong fails when the digits overflow qint64, and the match is then kept verbatim.
        if (!ok)
            result += match.captured();
        else if (names.contains(id))
            result += QLatin1Char('@') + names.value(id);
        else if (selfId && *selfId == id)
            result += QStringLiteral("@自分");
        else
            result += QStringLiteral("@u") + QString::number(id);
    }
    result += QStringView(body).mid(last);
    return result;
}

// The first member with the id decides. A missing userId, or a user absent from the list, yields
// false. Roles are compared case-sensitively.
bool canManageGroup(const QList<RoomMember>& members, std::optional<qint64> userId) {
    if (!userId)
        return false;
    for (const auto& member : members) {
        if (member.id == *userId)
            return member.role == QLatin1String("owner") || member.role == QLatin1String("admin");
    }
    return false;
}

QString highlightSyntax(const QString& text, const QString& selfName, const QStringList& names) {
    // Any Unicode blank goes before it (an ideographic space too); after it, only a Latin
    // letter, digit or underscore would continue the word, so "@channelへ" still counts.
    static const QRegularExpression channel(QStringLiteral("(^|\\s)(@channel)(?![A-Za-z0-9_])"),
                                            QRegularExpression::MultilineOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    // The captured blank or line start is put back, so only the mention itself is wrapped: "hi
    // @channel" becomes "hi **@channel**".
    result.replace(channel, QStringLiteral("\\1**\\2**"));

    QStringList ordered;
    QSet<QString> seen;
    // selfName goes first, so it is replaced before any other name.
    for (const QString& name : QStringList{selfName} + names) {
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        ordered << name;
    }
    for (const QString& name : ordered) {
        const QString mention = QLatin1Char('@') + name;
        // This is a plain, case-sensitive substring replacement, applied to every occurrence.
        result.replace(mention, QStringLiteral("**") + mention + QStringLiteral("**"));
    }
    return result;
}

const QStringList& quickReactions() {
    static const QStringList reactions{
        QStringLiteral("👍"), QStringLiteral("❤\uFE0F"), QStringLiteral("😄"), QStringLiteral("🎉"),
        QStringLiteral("👀"), QStringLiteral("🙏"),       QStringLiteral("✅"), QStringLiteral("🔥")};
    return reactions;
}

QString formatSize(qint64 bytes) {
    if (bytes < 1)
        return {};
    static const char* const units[] = {"B", "KB", "MB", "GB"};
    double value = double(bytes);
    int unit = 0;
    // Division stops at GB, so 5 TiB stays as "5120 GB".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    // Only scaled values under 10 get one decimal: 1536 bytes gives "1.5 KB", 10240 gives "10 KB",
    // and plain bytes stay whole, as in "1023 B".
    const QString number =
        value < 10 && unit >= 1 ? QString::number(value, 'f', 1) : QString::number(qRound64(value));
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString formatStamp(const QDateTime& time, const QDateTime& now) {
    const QDateTime local = time.toLocalTime();
    // Both times become local dates, so "today" and "this year" follow the local calendar rather
    // than the zone the times came in.
    const QDate today = now.toLocalTime().date();
    const QDate day = local.date();
    if (day == today)
        return local.toString(QStringLiteral("HH:mm"));
    if (day.year() == today.year())
        return local.toString(QStringLiteral("M/d HH:mm"));
    return local.toString(QStringLiteral("yyyy/M/d HH:mm"));
}

std::optional<QUrl> openableLink(const QString& href) {
    // StrictMode rejects malformed input instead of repairing it. The scheme is lowercased below,
    // so "HTTPS:" still passes.
    const QUrl url(href.trimmed(), QUrl::StrictMode);
    if (href.trimmed().isEmpty() || !url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    // Web links need a host, so "http:foo" is refused.
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty())
        return url;
    return std::nullopt;
}

MessagePermissions permissionsFor(const ChatMessage& message, std::optional<qint64> selfId,
                                  const std::optional<QList<RoomMember>>& members) {
    MessagePermissions permissions;
    permissions.mine = selfId && message.userId == *selfId;
    const bool bot = message.user && message.user->isBot;
    permissions.canEdit = permissions.mine;
    // Without the member list, a bot's message stays deletable only by its author.
    permissions.canDelete =
        permissions.mine || (bot && members && canManageGroup(*members, selfId));
    permissions.canDeleteAttachments = permissions.mine;
    return permissions;
}

} // namespace velmio
