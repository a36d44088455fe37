// Emoji shortcodes: the table generated from emojibase's presets, drawn as emoji in message
// bodies outside code, unknown names kept as typed; and what the composer's picker offers
// for what follows a colon, by shortcode or by Japanese name.
#include "screens/chat/composer/shortcode_rules.h"
#include "screens/chat/emoji/emoji_shortcodes.h"
#include "screens/chat/timeline/markdown_document_builder.h"
#include "screens/chat/timeline/markdown_style.h"

#include <QTest>
#include <QTextDocument>

using namespace velmio;

class TestEmojiShortcodes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawnAsEmoji_data() {
        // Each row gives a message body and the plain text expected once it is rendered with the
        // shortcode filter.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("alone") << QStringLiteral(":tada:") << QStringLiteral("🎉");
        QTest::newRow("in a sentence") << QStringLiteral("終わりました :white_check_mark: 確認を")
                                       << QStringLiteral("終わりました ✅ 確認を");
        QTest::newRow("side by side") << QStringLiteral(":+1::-1:") << QStringLiteral("👍👎");
        QTest::newRow("within a word") << QStringLiteral("a:tada:b") << QStringLiteral("a🎉b");
        QTest::newRow("unknown name")
            << QStringLiteral(":not_an_emoji_at_all:") << QStringLiteral(":not_an_emoji_at_all:");
        // The colon that closes the unknown :foo: is reused to open :tada:, so only the second
        // name is replaced and ":foo" stays as typed.
        QTest::newRow("unknown before known")
            << QStringLiteral(":foo:tada:") << QStringLiteral(":foo🎉");
        QTest::newRow("capitals are no shortcode")
            << QStringLiteral(":Tada:") << QStringLiteral(":Tada:");
        QTest::newRow("blank inside") << QStringLiteral(":ta da:") << QStringLiteral(":ta da:");
        // A colon between digits and a pair of colons with no name between them are left as typed.
        QTest::newRow("lone colons")
            << QStringLiteral("比率 1:2 と ::") << QStringLiteral("比率 1:2 と ::");
        // The code span's text stays as typed while the same shortcode outside it is replaced; the
        // backticks themselves disappear in rendering.
        QTest::newRow("code span")
            << QStringLiteral("`:tada:` と :tada:") << QStringLiteral(":tada: と 🎉");
        QTest::newRow("code block")
            << QStringLiteral("```\n:tada:\n```") << QStringLiteral(":tada:");
        QTest::newRow("in emphasis") << QStringLiteral("**:rocket:**") << QStringLiteral("🚀");
        // The outer underscores are taken as emphasis, while those inside the name remain part of
        // it, so the whole name is still found.
        QTest::newRow("underscores of a name")
            << QStringLiteral("_:white_check_mark:_") << QStringLiteral("✅");
    }

    void drawnAsEmoji() {
        QFETCH(QString, body);
        QFETCH(QString, shown);
        MarkdownStyle style = MarkdownStyle::body();
        // The filter is hooked in as the style's plainText function, so only text that Markdown
        // leaves as plain text is passed through it, which is why code spans and code blocks keep
        // their shortcodes.
        style.plainText = &EmojiShortcodes::drawn;
        const auto document = MarkdownDocumentBuilder::build(body, style);
        QCOMPARE(document->toPlainText().trimmed(), shown);
        // Without the filter the body shows as typed (quoted bodies of other tools).
        if (!body.contains(u'`') && !body.contains(u'*') && !body.startsWith(u'_'))
            QCOMPARE(MarkdownDocumentBuilder::build(body, MarkdownStyle::body())->toPlainText(),
                     body);
    }

    void tableFromTheDataSet() {
        const EmojiShortcodes& codes = EmojiShortcodes::instance();
        QCOMPARE(codes.emojiFor(QStringLiteral("heart")), QStringLiteral("❤️"));
        QCOMPARE(codes.emojiFor(QStringLiteral("thumbsup")), QStringLiteral("👍"));
        // 👍 has both thumbsup and +1 as names; codeFor returns the shortest of them, and a heart
        // without FE0F still finds its name.
        QCOMPARE(codes.codeFor(QStringLiteral("👍")), QStringLiteral("+1"));    // the shortest
        QCOMPARE(codes.codeFor(QStringLiteral("❤")), QStringLiteral("heart")); // without FE0F
        QVERIFY(codes.emojiFor(QStringLiteral("skin-tone-2")).isEmpty());      // no emoji alone
    }

    void pickerOpensAfterAColonAndTwoCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("opensAt");
        // opensAt is the index of the colon that starts the picker's text, or -1 when no picker
        // opens.
        QTest::newRow("start") << QStringLiteral(":ta") << 0;
        QTest::newRow("after a blank") << QStringLiteral("よし :ta") << 3;
        QTest::newRow("after an ideographic space") << QStringLiteral("よし　:くら") << 3;
        QTest::newRow("one character") << QStringLiteral(":t") << -1;
        // A colon right after a digit or a letter opens nothing, so times and addresses never
        // bring up the picker.
        QTest::newRow("a time") << QStringLiteral("12:30") << -1;
        QTest::newRow("an address") << QStringLiteral("https://x") << -1;
        QTest::newRow("blank after") << QStringLiteral(":ta da") << -1;
        QTest::newRow("closed") << QStringLiteral(":tada:") << -1;
    }

    void pickerOpensAfterAColonAndTwoCharacters() {
        QFETCH(QString, text);
        QFETCH(int, opensAt);
        // The cursor is placed at the end of the text, and a missing position is turned into -1 so
        // that it compares with the data column.
        QCOMPARE(shortcode::openAt(text, int(text.size())).value_or(-1), opensAt);
    }

    void pickerRows() {
        auto rows = shortcode::suggestions(QStringLiteral("tad"));
        QVERIFY(!rows.isEmpty());
        // A row holds the emoji, its shortcode and its Japanese name, compared as a whole.
        QCOMPARE(rows.first(), (shortcode::Suggestion{QStringLiteral("🎉"), QStringLiteral("tada"),
                                                      QStringLiteral("クラッカー")}));
        // Shortcodes that begin with the text come before those that contain it.
        rows = shortcode::suggestions(QStringLiteral("ta"));
        // Because "ta" has at least maxRows shortcodes starting with it, the list is full of those
        // and none that merely contain it appear.
        QCOMPARE(rows.size(), shortcode::maxRows);
        for (const auto& row : rows)
            QVERIFY2(row.code.startsWith(QStringLiteral("ta")), qPrintable(row.code));
        // A Japanese name finds the emoji, with its shortcode; capitals fold.
        rows = shortcode::suggestions(QStringLiteral("クラッカー"));
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first().emoji, QStringLiteral("🎉"));
        QCOMPARE(rows.first().code, QStringLiteral("tada"));
        // value(0) yields an empty Suggestion when nothing was found, so a failing case fails the
        // comparison instead of reading past the list.
        QCOMPARE(shortcode::suggestions(QStringLiteral("TAD")).value(0).code,
                 QStringLiteral("tada"));
        QVERIFY(shortcode::suggestions(QStringLiteral("zzqx")).isEmpty());
    }
};

// QTEST_MAIN, unlike the GUI-less variant of the other suites, creates a GUI application object
// for the QTextDocument that the renderer builds.
QTEST_MAIN(TestEmojiShortcodes)
#include "test_emoji_shortcodes.moc"
