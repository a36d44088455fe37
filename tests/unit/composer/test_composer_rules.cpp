// The composer's text rules: where a mention opens, which rows the picker offers, the wire
// form of mentions (longest name first) and the slash commands, down to how the timeline
// renders what they post.
#include "screens/chat/composer/mention_rules.h"
#include "screens/chat/composer/slash_command.h"
#include "screens/chat/timeline/markdown_document_builder.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace velmio;

namespace {

// Ids run 1, 2, 3… in the order of the names; the third field is left empty.
QList<MentionMember> members(const QStringList& names) {
    QList<MentionMember> list;
    qint64 id = 1;
    for (const auto& name : names)
        list << MentionMember{id++, name, std::nullopt};
    return list;
}

// The everyone row is written as "*" so the expected lists can name it without its display text.
QStringList namesOf(const QList<MentionMember>& rows) {
    QStringList names;
    for (const auto& row : rows)
        names << (row.isEveryone() ? QStringLiteral("*") : row.name);
    return names;
}

} // namespace

class TestComposerRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mentionOpens_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        // start is the index of the '@' that opens the mention.
        QTest::addColumn<int>("start"); // -1: no mention
        // A mention opens only where the '@' is at the start or after a blank, line feed or tab,
        // with no whitespace between it and the caret; a caret at 0 or past the text's end opens
        // none.
        QTest::newRow("at the start") << "@" << 1 << 0;
        QTest::newRow("query after start") << "@ali" << 4 << 0;
        QTest::newRow("after a blank") << "hi @bo" << 6 << 3;
        QTest::newRow("after a line feed") << "hi\n@" << 4 << 3;
        QTest::newRow("after a tab") << "a\t@x" << 4 << 2;
        QTest::newRow("after a letter") << "mail@x" << 6 << -1;
        QTest::newRow("blank before caret ends it") << "@bob " << 5 << -1;
        QTest::newRow("caret at 0") << "@bob" << 0 << -1;
        // Only the text left of the caret is examined, so a caret inside "@bob" still opens at 0.
        QTest::newRow("caret inside the query") << "@bob rest" << 2 << 0;
        QTest::newRow("no at") << "hello" << 5 << -1;
        QTest::newRow("caret beyond the end") << "@a" << 9 << -1;
    }
    void mentionOpens() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, start);
        QCOMPARE(mention::openAt(text, caret).value_or(-1), start);
    }

    void filteredRows_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("rows");
        const QStringList many{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "Bob"};
        // An empty query gives the everyone row and the first seven members, so a8 and Bob are
        // left out.
        QTest::newRow("empty: everyone and seven")
            << "" << QStringList{"*", "a1", "a2", "a3", "a4", "a5", "a6", "a7"};
        // The everyone row stays when the query is a prefix of "all" or "channel", ignoring case;
        // "Al" matches no member, since none contains it.
        QTest::newRow("beginning of all") << "Al" << QStringList{"*"};
        QTest::newRow("beginning of channel") << "cha" << QStringList{"*"};
        QTest::newRow("member, any case") << "BO" << QStringList{"Bob"};
        // "a" is a prefix of "all" and is contained in a1 to a8, but only seven members follow the
        // everyone row, so a8 is dropped.
        QTest::newRow("contains, at most seven")
            << "a" << QStringList{"*", "a1", "a2", "a3", "a4", "a5", "a6", "a7"};
        QTest::newRow("other query drops everyone") << "zz" << QStringList{};
    }
    void filteredRows() {
        QFETCH(QString, query);
        QFETCH(QStringList, rows);
        const auto candidates = members({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "Bob"});
        QCOMPARE(namesOf(mention::filtered(query, candidates)), rows);
    }

    void insertion() {
        QCOMPARE(mention::insertionFor(MentionMember::everyone()), QStringLiteral("@channel "));
        // A member inserts its full name, space included, followed by a trailing space.
        QCOMPARE(mention::insertionFor({4, QStringLiteral("山田 太郎"), std::nullopt}),
                 QStringLiteral("@山田 太郎 "));
    }

    // A given name alone and the same given name with a family name: the longer is replaced
    // whole, whatever the order of the members.
    void convertLongestFirst_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wire");
        // Members become "@u" plus their id; matching is case-sensitive and checks no word
        // boundary, so "@Taroko" turns into "@u1ko", and "@channel" is left as typed.
        QTest::newRow("longer name") << "@Taro Yamada hi"
                                     << "@u2 hi";
        QTest::newRow("shorter name") << "@Taro hi"
                                      << "@u1 hi";
        QTest::newRow("both") << "@Taro and @Taro Yamada"
                              << "@u1 and @u2";
        QTest::newRow("everyone stays") << "@channel look"
                                        << "@channel look";
        QTest::newRow("case-sensitive") << "@taro"
                                        << "@taro";
        QTest::newRow("no word boundary") << "@Taroko"
                                          << "@u1ko";
        QTest::newRow("japanese names") << "@山田 太郎 さん"
                                        << "@u3 さん";
    }
    void convertLongestFirst() {
        QFETCH(QString, text);
        QFETCH(QString, wire);
        // Taro is listed before Taro Yamada, so plain list order would turn "@Taro Yamada" into
        // "@u1 Yamada"; the longer-first rule is what gives "@u2".
        const QList<MentionMember> candidates{{1, QStringLiteral("Taro"), std::nullopt},
                                              {2, QStringLiteral("Taro Yamada"), std::nullopt},
                                              {3, QStringLiteral("山田 太郎"), std::nullopt},
                                              MentionMember::everyone()};
        QCOMPARE(mention::convertForSend(text, candidates), wire);
    }

    void slashCommands_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("userKnown");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        using K = SlashCommand::Kind;
        const int send = int(K::Send);
        const int dnd = int(K::Dnd);
        // The command word ignores case; /me wraps the user's name and the text in underscores,
        // and without text or without a known user the typed text is posted unchanged.
        QTest::newRow("me") << "/me waves" << true << send << "_Alice waves_" << 0;
        QTest::newRow("me in capitals") << "/ME waves" << true << send << "_Alice waves_" << 0;
        QTest::newRow("me without text") << "/me" << true << send << "/me" << 0;
        QTest::newRow("me without user") << "/me waves" << false << send << "/me waves" << 0;
        // The face's markdown characters are escaped with backslashes, which appear doubled in the
        // C++ literal; any text goes before the face.
        QTest::newRow("shrug alone") << "/shrug" << true << send << "¯\\\\\\_(ツ)\\_/¯" << 0;
        QTest::newRow("shrug with text")
            << "/shrug well" << true << send << "well ¯\\\\\\_(ツ)\\_/¯" << 0;
        // /dnd alone asks for usage; a number gives the minutes, and "off", "OFF" and "0" all end
        // as 0 minutes, so any argument that is not a number acts like off.
        QTest::newRow("dnd usage") << "/dnd" << true << int(K::DndUsage) << "" << 0;
        QTest::newRow("dnd minutes") << "/dnd 60" << true << dnd << "" << 60;
        QTest::newRow("dnd off") << "/dnd off" << true << dnd << "" << 0;
        QTest::newRow("dnd OFF is not a number") << "/dnd OFF" << true << dnd << "" << 0;
        QTest::newRow("dnd zero") << "/dnd 0" << true << dnd << "" << 0;
        // A tab separates the argument as a blank does.
        QTest::newRow("dnd after a tab") << "/dnd\t15" << true << dnd << "" << 15;
        // /shortcuts ignores the text after it, and an unknown command is posted exactly as typed,
        // double blank included.
        QTest::newRow("shortcuts") << "/shortcuts please" << true << int(K::Shortcuts) << "" << 0;
        QTest::newRow("unknown posted as typed")
            << "/deploy now  x" << true << send << "/deploy now  x" << 0;
    }
    void slashCommands() {
        QFETCH(QString, typed);
        QFETCH(bool, userKnown);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, minutes);
        const auto command = SlashCommand::parse(
            typed, userKnown ? std::optional<QString>(QStringLiteral("Alice")) : std::nullopt);
        QCOMPARE(int(command.kind), kind);
        QCOMPARE(command.text, text);
        QCOMPARE(command.minutes, minutes);
    }

    // What the commands post reads as meant once the timeline renders it: the action as
    // emphasis without underscores, the face with its arm.
    void postedCommandsRender_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("italic");
        QTest::newRow("me") << "/me 踊る"
                            << "青木 アリス 踊る" << true;
        QTest::newRow("me ending in punctuation") << "/me 踊る！"
                                                  << "青木 アリス 踊る！" << true;
        QTest::newRow("shrug alone") << "/shrug"
                                     << "¯\\_(ツ)_/¯" << false;
        QTest::newRow("shrug with text") << "/shrug まあ"
                                         << "まあ ¯\\_(ツ)_/¯" << false;
    }
    void postedCommandsRender() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, italic);
        // The name contains a space, which must survive into the rendered text.
        const auto command = SlashCommand::parse(typed, QStringLiteral("青木 アリス"));
        const auto document = MarkdownDocumentBuilder::build(command.text, MarkdownStyle::body());
        // The plain text drops the /me underscores and the shrug's escaping backslashes, which
        // shows both were read as markdown.
        QCOMPARE(document->toPlainText(), shown);
        QTextCursor cursor(document.get());
        // A cursor at position 1 reports the format of the character before it, which is the first
        // one: italic for /me, upright for the shrug.
        cursor.setPosition(1);
        QCOMPARE(cursor.charFormat().fontItalic(), italic);
    }
};

QTEST_MAIN(TestComposerRules)
#include "test_composer_rules.moc"
