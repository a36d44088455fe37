// The rules of message rendering: mentions, highlighting, attachment kinds, sizes, stamps and
// who may do what; and every text rule that looks for blanks, with Japanese ones.
#include "screens/chat/composer/mention_rules.h"
#include "screens/chat/emoji/emoji_catalogue.h"
#include "screens/chat/timeline/attachment_kind.h"
#include "screens/chat/timeline/message_rules.h"
#include "screens/chat/timeline/timeline_rows.h"
#include "services/notifications/desktop_notification_rules.h"

#include <QTest>

using namespace velmio;

// These declarations let QTest columns and QFETCH hold std::optional<qint64> and AttachmentKind.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(AttachmentKind)

namespace {

RoomMember member(qint64 id, const QString& name, const QString& role) {
    RoomMember m;
    m.id = id;
    m.name = name;
    m.role = role;
    return m;
}

// Builds message id 1 whose author id is in userId, with a user record that carries the bot flag.
ChatMessage messageBy(qint64 author, bool bot) {
    ChatMessage message;
    message.id = 1;
    message.userId = author;
    MessageUser user;
    user.name = QStringLiteral("author");
    user.isBot = bot;
    message.user = user;
    return message;
}

} // namespace

class TestTimelineRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expandsMentions_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<std::optional<qint64>>("self");
        QTest::addColumn<QString>("expected");
        const std::optional<qint64> self8 = 8;
        // Member 7 takes its name from names, and id 8 becomes @自分 only because it is the
        // signed-in user; 8 is not in names.
        QTest::newRow("member and self") << "@u7 と @u8" << self8 << "@田中 と @自分";
        QTest::newRow("unknown stays") << "hi @u9" << self8 << "hi @u9";
        // "@u0009" parses as 9, which has no name, so it is written back without the zeros;
        // "@u007" parses as 7 and finds 田中.
        QTest::newRow("leading zeros dropped") << "@u0009" << self8 << "@u9";
        QTest::newRow("zeros to a member") << "@u007" << self8 << "@田中";
        // With no signed-in user, @u8 has no name to take and stays as written.
        QTest::newRow("nobody signed in") << "@u8" << std::optional<qint64>() << "@u8";
        // A number with too many digits to parse is left exactly as typed.
        QTest::newRow("too long to parse")
            << "@u99999999999999999999" << self8 << "@u99999999999999999999";
        // Only the lower-case "@u" form is expanded; @U7 and @channel pass through.
        QTest::newRow("channel untouched") << "@channel @U7" << self8 << "@channel @U7";
        // No word boundary is needed around @uN, so a mention inside "a…b" is still replaced.
        QTest::newRow("glued to text") << "a@u7b" << self8 << "a@田中b";
    }
    void expandsMentions() {
        QFETCH(QString, body);
        QFETCH(std::optional<qint64>, self);
        QFETCH(QString, expected);
        // Only member 7 has a name, so every other id either stays as written or depends on self.
        const MemberNames names{{7, QStringLiteral("田中")}};
        QCOMPARE(expandMentions(body, names, self), expected);
    }

    void highlights_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // @channel is wrapped only at the start, after a blank or after a line break, and not when
        // a letter runs on as in "@channels".
        QTest::newRow("channel at start") << "@channel hi"
                                          << "**@channel** hi";
        QTest::newRow("channel after blank") << "hi @channel"
                                             << "hi **@channel**";
        QTest::newRow("channel after line break") << "a\n@channel"
                                                  << "a\n**@channel**";
        QTest::newRow("channel after a letter") << "x@channel"
                                                << "x@channel";
        QTest::newRow("channel glued to a word") << "@channels"
                                                 << "@channels";
        QTest::newRow("self and member") << "@自分 @田中"
                                         << "**@自分** **@田中**";
        // Names, unlike @channel, are wrapped even when glued to letters on both sides.
        QTest::newRow("no boundary on names") << "a@田中b"
                                              << "a**@田中**b";
        // Both 田中 and 田中太郎 are in the list, and "@田中太郎" comes out as "**@田中**太郎", so the shorter
        // 田中, listed first, is the one wrapped.
        QTest::newRow("prefix name wrapped first") << "@田中太郎"
                                                   << "**@田中**太郎";
        QTest::newRow("unknown mention") << "@u7"
                                         << "@u7";
    }
    void highlights() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The list also holds an empty name, which must not wrap the bare "@" in "@u7", and 自分,
        // which is also passed as self.
        const QStringList names{QStringLiteral("田中"), QStringLiteral("田中太郎"), QString(),
                                QStringLiteral("自分")};
        QCOMPARE(highlightSyntax(text, QStringLiteral("自分"), names), expected);
    }

    // Japanese input puts ideographic spaces (U+3000) where Latin text has blanks: every rule
    // that looks for a blank or a word takes them as one. `rule` names the rule, `result` is
    // what it makes of `text`.
    void japaneseBlanks_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        const QString ideographic(QChar(0x3000));
        // The ideographic space counts as a blank before @channel.
        QTest::newRow("highlight after an ideographic space")
            << "highlight"
            << "こんにちは" + ideographic + "@channel"
            << "こんにちは" + ideographic + "**@channel**";
        QTest::newRow("highlight after a no-break space") << "highlight"
                                                          << "hi\u00A0@channel"
                                                          << "hi\u00A0**@channel**";
        // Kana right after @channel does not block the wrap, although Latin letters do
        // ("@channels").
        QTest::newRow("highlight followed by kana") << "highlight"
                                                    << "@channelへ連絡"
                                                    << "**@channel**へ連絡";
        // Kana right before @channel blocks the wrap, just as a Latin letter does.
        QTest::newRow("highlight glued after kana") << "highlight"
                                                    << "こんにちは@channel"
                                                    << "こんにちは@channel";
        // Leading and trailing ideographic spaces are trimmed, and the run of two ideographic
        // spaces, a space and a newline folds into one space.
        QTest::newRow("banner folds a run of ideographic spaces")
            << "banner"
            << ideographic + "会議" + ideographic + ideographic + " \n開始" + ideographic
            << "会議 開始";
        // The result is the index of the '@' that opens the mention: "よろしく" takes indices 0–3, the
        // ideographic space 4, so '@' is at 5.
        QTest::newRow("mention after an ideographic space") << "mention"
                                                            << "よろしく" + ideographic + "@たな"
                                                            << "5";
        // "-" means openAt found no open mention, because the '@' is glued to kana.
        QTest::newRow("mention glued to kana") << "mention"
                                               << "よろしく@たな"
                                               << "-";
        // Asked at the end of the text, the query that began at '@' is already closed by the
        // ideographic space, so nothing is open.
        QTest::newRow("mention query ends at an ideographic space")
            << "mention"
            << "@たなか" + ideographic + "さん"
            << "-";
        // The search splits the query into the words ハート and 赤 at the ideographic space, and the
        // first hit is the red heart.
        QTest::newRow("emoji words split at an ideographic space") << "emoji"
                                                                   << "ハート" + ideographic + "赤"
                                                                   << "❤️";
    }
    void japaneseBlanks() {
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QString made;
        // Each row names its rule, so one test covers four unrelated functions.
        if (rule == u"highlight") {
            made = highlightSyntax(text, QStringLiteral("自分"), {});
        } else if (rule == u"banner") {
            made = trimForBanner(text);
        } else if (rule == u"mention") {
            // The cursor is placed at the end of the text, as if the user had just typed the last
            // character.
            const auto start = mention::openAt(text, int(text.size()));
            made = start ? QString::number(*start) : QStringLiteral("-");
        } else {
            const QList<int> found = EmojiCatalogue::instance().search(text);
            // An empty search result gives an empty string; no row expects one.
            made = found.isEmpty() ? QString() : EmojiCatalogue::instance().at(found.first()).emoji;
        }
        QCOMPARE(made, result);
    }

    void highlightEscapesNames() {
        // A name is matched literally, not as a pattern.
        QCOMPARE(highlightSyntax("@a.b @axb", "自分", {"a.b"}), "**@a.b** @axb");
    }

    void managesGroup_data() {
        QTest::addColumn<std::optional<qint64>>("user");
        QTest::addColumn<bool>("expected");
        // Owners and admins may manage the group; a plain member, an id missing from the list, and
        // no signed-in user may not.
        QTest::newRow("owner") << std::optional<qint64>(1) << true;
        QTest::newRow("admin") << std::optional<qint64>(2) << true;
        QTest::newRow("member") << std::optional<qint64>(3) << false;
        QTest::newRow("not a member") << std::optional<qint64>(4) << false;
        QTest::newRow("nobody") << std::optional<qint64>() << false;
    }
    void managesGroup() {
        QFETCH(std::optional<qint64>, user);
        QFETCH(bool, expected);
        const QList<RoomMember> members{member(1, "a", "owner"), member(2, "b", "admin"),
                                        member(3, "c", "member")};
        QCOMPARE(canManageGroup(members, user), expected);
    }

    void kinds_data() {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("name");
        QTest::addColumn<AttachmentKind>("kind");
        // The MIME type is matched without regard to case and wins over the extension: image/png
        // with the name "x.pdf" is an Image.
        QTest::newRow("image mime") << "IMAGE/PNG"
                                    << "x.pdf" << AttachmentKind::Image;
        QTest::newRow("video mime") << "video/mp4"
                                    << "a" << AttachmentKind::Video;
        // With no MIME type, the extension decides, also without regard to case.
        QTest::newRow("video ext") << ""
                                   << "clip.MKV" << AttachmentKind::Video;
        QTest::newRow("audio ext") << ""
                                   << "a.flac" << AttachmentKind::Audio;
        QTest::newRow("pdf mime") << "application/pdf"
                                  << "a" << AttachmentKind::Pdf;
        // application/octet-stream says nothing of the kind, so the .PDF extension decides.
        QTest::newRow("PDF ext over octet-stream") << "application/octet-stream"
                                                   << "report.PDF" << AttachmentKind::Pdf;
        QTest::newRow("archive") << ""
                                 << "a.tar.gz" << AttachmentKind::Archive;
        QTest::newRow("spreadsheet") << ""
                                     << "a.csv" << AttachmentKind::Spreadsheet;
        QTest::newRow("text ext") << ""
                                  << "notes.md" << AttachmentKind::Text;
        // Parameters after ';' are ignored, so this is still text/plain.
        QTest::newRow("text mime") << "text/plain; charset=utf-8"
                                   << "a" << AttachmentKind::Text;
        QTest::newRow("code") << "text/x-script"
                              << "run.sh" << AttachmentKind::Code;
        // A text/plain MIME type wins over the .json extension that would otherwise make it Code.
        QTest::newRow("text mime beats code ext") << "text/plain"
                                                  << "a.json" << AttachmentKind::Text;
        QTest::newRow("nothing") << ""
                                 << "README" << AttachmentKind::File;
        // A trailing dot gives an empty extension, which falls through to File like a name with no
        // dot at all.
        QTest::newRow("dot at end") << ""
                                    << "file." << AttachmentKind::File;
    }
    void kinds() {
        QFETCH(QString, mime);
        QFETCH(QString, name);
        QFETCH(AttachmentKind, kind);
        // An empty mime column becomes nullopt, so these rows test a missing MIME type rather than
        // an empty one.
        const std::optional<QString> mimeType = mime.isEmpty() ? std::nullopt : std::optional(mime);
        QCOMPARE(attachmentKind(mimeType, name), kind);
    }

    void iconsAndColours() {
        // Colours are written as ARGB constants with full opacity (0xFF…).
        QCOMPARE(attachmentIconColors(AttachmentKind::Pdf).background, QColor(0xFFFEF2F2));
        QCOMPARE(attachmentIconColors(AttachmentKind::Pdf).icon, QColor(0xFFDC2626));
        QCOMPARE(attachmentIconColors(AttachmentKind::Code).icon, QColor(0xFF2563EB));
        QCOMPARE(attachmentIconColors(AttachmentKind::File).background, QColor(0xFFE3E8EA));
        QCOMPARE(attachmentIcon(AttachmentKind::Archive).name, "zipped folder");
        QCOMPARE(attachmentKindName(AttachmentKind::Spreadsheet), "spreadsheet");
    }

    void sizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero and negative sizes both give an empty string.
        QTest::newRow("zero") << qint64(0) << "";
        QTest::newRow("negative") << qint64(-5) << "";
        QTest::newRow("512") << qint64(512) << "512 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        // At 1024 bytes the unit steps up; below 10 units one decimal is kept, so 1536 / 1024 =
        // 1.5 gives "1.5 KB".
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // From 10 units up the decimal is dropped: 10240 / 1024 = 10 gives "10 KB".
        QTest::newRow("10240") << qint64(10240) << "10 KB";
        // 1048575 / 1024 ≈ 1023.999 rounds to "1024 KB" and is not promoted to MB.
        QTest::newRow("just below a MB") << qint64(1048575) << "1024 KB";
        // GB is the largest unit: 3 × 1024⁴ bytes is 3072 GB.
        QTest::newRow("3 TB in GB") << qint64(3) * 1024 * 1024 * 1024 * 1024 << "3072 GB";
    }
    void sizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatSize(bytes), text);
    }

    void stamps_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        // Now is 2024-03-07 10:00 in Tokyo (01:00 UTC).
        QTest::newRow("today") << QDateTime(QDate(2024, 3, 7), QTime(0, 5), Qt::UTC) << "09:05";
        // 15:30 UTC on the 6th is 00:30 on the 7th at UTC+9, the same local day as now, so only
        // the time is shown.
        QTest::newRow("UTC yesterday, local today")
            << QDateTime(QDate(2024, 3, 6), QTime(15, 30), Qt::UTC) << "00:30";
        // Within the current year the date is month/day without zero padding, followed by the
        // time.
        QTest::newRow("this year")
            << QDateTime(QDate(2024, 1, 2), QTime(0, 5), Qt::UTC) << "1/2 09:05";
        // 14:59 UTC is 23:59 on 31 December 2023 at UTC+9, still the previous year, so the year is
        // shown.
        QTest::newRow("other year")
            << QDateTime(QDate(2023, 12, 31), QTime(14, 59), Qt::UTC) << "2023/12/31 23:59";
    }
    void stamps() {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        // A fixed now keeps the test independent of the clock.
        const QDateTime now(QDate(2024, 3, 7), QTime(1, 0), Qt::UTC);
        QCOMPARE(formatStamp(time, now), text);
    }

    void quickReactionList() {
        // The heart is written with its U+FE0F variation selector, which the list must keep.
        const QStringList expected{"👍", QStringLiteral("❤\uFE0F"), "😄", "🎉", "👀", "🙏", "✅", "🔥"};
        QCOMPARE(quickReactions(), expected);
    }

    void links_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("opens");
        // Only http, https with a host, and mailto open; the scheme is matched without regard to
        // case.
        QTest::newRow("https") << "https://example.com/a?b" << true;
        QTest::newRow("http upper") << "HTTP://example.com" << true;
        QTest::newRow("mailto") << "mailto:a@example.com" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "/rooms/1" << false;
        QTest::newRow("custom scheme") << "app.velmio.desktop://auth/callback" << false;
        // "http:foo" has the right scheme but no host, so it does not open.
        QTest::newRow("http without host") << "http:foo" << false;
    }
    void links() {
        QFETCH(QString, href);
        QFETCH(bool, opens);
        QCOMPARE(openableLink(href).has_value(), opens);
    }

    void permissions_data() {
        QTest::addColumn<bool>("ownMessage");
        QTest::addColumn<bool>("bot");
        // An empty role makes the member list nullopt below.
        QTest::addColumn<QString>("role"); // empty: the room detail has not loaded
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        // Own messages can be edited and deleted; another person's message cannot be, even by an
        // admin.
        QTest::newRow("own") << true << false << "member" << true << true;
        QTest::newRow("other") << false << false << "admin" << false << false;
        QTest::newRow("bot, member") << false << true << "member" << false << false;
        // A bot's message can be deleted by an admin or owner but never edited, and not at all
        // while the member list is unknown.
        QTest::newRow("bot, admin") << false << true << "admin" << false << true;
        QTest::newRow("bot, owner") << false << true << "owner" << false << true;
        QTest::newRow("bot, detail not loaded") << false << true << "" << false << false;
    }
    void permissions() {
        QFETCH(bool, ownMessage);
        QFETCH(bool, bot);
        QFETCH(QString, role);
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        const std::optional<QList<RoomMember>> members =
            role.isEmpty() ? std::nullopt : std::optional(QList<RoomMember>{member(5, "me", role)});
        // The viewer is user 5; the author is 5 for own messages and 6 otherwise.
        const auto permissions = permissionsFor(messageBy(ownMessage ? 5 : 6, bot), 5, members);
        QCOMPARE(permissions.canEdit, edit);
        QCOMPARE(permissions.canDelete, remove);
        // Attachments can be deleted only on own messages, whatever the role or bot flag.
        QCOMPARE(permissions.canDeleteAttachments, ownMessage);
    }

    void dividerAndReadCounts_data() {
        QTest::addColumn<QList<qint64>>("authors"); // messages 10, 11, 12, … by these authors
        QTest::addColumn<qint64>("lastRead");       // 0: unknown
        // "mN" is message N and "dN" the unread divider placed above message N.
        QTest::addColumn<QString>("keys");
        // lastRead 10 makes 11 the first unread message by others, so the divider goes above it.
        QTest::newRow("above the first unread of others")
            << QList<qint64>{1, 1, 1} << qint64(10) << "m10 d11 m11 m12";
        // Message 11 is the user's own, and no divider appears, not even before 12 by author 1.
        QTest::newRow("own unread messages get none")
            << QList<qint64>{1, 5, 1} << qint64(10) << "m10 m11 m12";
        QTest::newRow("all read") << QList<qint64>{1, 1} << qint64(11) << "m10 m11";
        // 0 becomes nullopt, and an unknown read mark puts no divider.
        QTest::newRow("read mark unknown") << QList<qint64>{1, 1} << qint64(0) << "m10 m11";
        // lastRead 3 is below every id, so the divider goes above the first message.
        QTest::newRow("everything unread") << QList<qint64>{1, 1} << qint64(3) << "d10 m10 m11";
    }
    void dividerAndReadCounts() {
        QFETCH(QList<qint64>, authors);
        QFETCH(qint64, lastRead);
        QFETCH(QString, keys);
        QList<ChatMessage> messages;
        for (qsizetype i = 0; i < authors.size(); ++i) {
            ChatMessage m = messageBy(authors[i], false);
            // Ids start at 10 so that they line up with the receipts below.
            m.id = 10 + i;
            messages << m;
        }
        TimelineRowsInput input;
        input.selfId = 5;
        input.lastReadAtOpen = lastRead ? std::optional(lastRead) : std::nullopt;
        // Member 5 (self) does not count; 6 read up to 11, 7 up to 10.
        input.receipts = {{5, 99}, {6, 11}, {7, 10}};
        const QList<TimelineRow> rows = buildTimelineRows(messages, input);
        QStringList shown;
        for (const TimelineRow& row : rows) {
            shown << row.key();
            if (row.message)
                QCOMPARE(row.readCount, row.permissions.mine ? (row.messageId <= 10 ? 2 : 1) : 0);
        }
        QCOMPARE(shown.join(' '), keys);
    }
};

QTEST_MAIN(TestTimelineRules)
#include "test_timeline_rules.moc"
