// Message bodies parsed as GitHub-flavoured Markdown into the documents the timeline draws.
#include "screens/chat/timeline/markdown_document_builder.h"
#include "screens/chat/timeline/message_row_layout.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

using namespace velmio;

namespace {

// The caller owns the returned document. Every test here except the quote one uses the body style.
std::unique_ptr<QTextDocument> body(const QString& markdown) {
    return MarkdownDocumentBuilder::build(markdown, MarkdownStyle::body());
}

// The format of the first character of `needle` in the document.
QTextCharFormat formatAt(QTextDocument& document, const QString& needle) {
    // find selects the first occurrence. If the needle is missing, a default format is returned,
    // so the later checks fail instead of crashing.
    const QTextCursor found = document.find(needle);
    if (found.isNull())
        return {};
    QTextCursor cursor(&document);
    // A cursor's charFormat describes the character before its position, so start + 1 gives the
    // format of the needle's first character.
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

// Collects every block in document order, including blocks inside tables and lists.
QList<QTextBlock> blocksOf(QTextDocument& document) {
    QList<QTextBlock> blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks << block;
    return blocks;
}

} // namespace

class TestTimelineMarkdown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boldIsDarkGold() {
        // The bold text is a mention in kanji, so this checks that bold styling is not limited to
        // Latin text.
        auto document = body("a **@田中** b");
        const QTextCharFormat format = formatAt(*document, "@田中");
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QCOMPARE(format.foreground().color(), QColor(0xFF815F26));
        // The body style's default font is 14 px; the quote test expects 12.
        QCOMPARE(document->defaultFont().pixelSize(), 14);
    }

    void linksAreBlueUnderlinedAnchors() {
        // One explicit link and one bare address. The bare one only becomes a link through the
        // autolink extension.
        auto document = body("see [docs](https://example.com/d) and https://auto.example.com");
        QTextCharFormat format = formatAt(*document, "docs");
        QVERIFY(format.isAnchor());
        QCOMPARE(format.anchorHref(), "https://example.com/d");
        QVERIFY(format.fontUnderline());
        QCOMPARE(format.foreground().color(), MarkdownStyle::body().link);
        format = formatAt(*document, "auto.example.com"); // autolink extension
        QCOMPARE(format.anchorHref(), "https://auto.example.com");
    }

    void rawHtmlStaysText() {
        // Inline and block HTML, including a script tag, must appear literally in the plain text.
        auto document = body("<b>bold?</b> <script>alert(1)</script>\n\n<div>block</div>");
        const QString text = document->toPlainText();
        QVERIFY2(text.contains("<b>bold?</b>"), qPrintable(text));
        QVERIFY(text.contains("<script>alert(1)</script>"));
        QVERIFY(text.contains("<div>block</div>"));
        // The <b> tag is not interpreted, so the text inside it stays at normal weight.
        QVERIFY(formatAt(*document, "bold?").fontWeight() != int(QFont::Bold));
    }

    void imagesAreNotFetched() {
        // The image address is never loaded: the alt text is the only content, and no fragment
        // anywhere has an image format.
        auto document = body("![a cat](http://127.0.0.1:9/cat.png)");
        QCOMPARE(document->toPlainText(), "a cat");
        for (const QTextBlock& block : blocksOf(*document)) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                QVERIFY(!it.fragment().charFormat().isImageFormat());
        }
    }

    void singleLineBreakBreaksTheLine() {
        // A single newline stays inside one paragraph as a LineSeparator instead of starting a new
        // block.
        auto document = body("one\ntwo");
        QCOMPARE(document->blockCount(), 1);
        QVERIFY(document->begin().text().contains(QChar::LineSeparator));
    }

    void codeIsMonospaceOnGrey() {
        // Inline code is 13 px fixed pitch on codeBackground. The fenced block is the document's
        // second block and carries CodeBlockProperty.
        auto document = body("run `make` now\n\n```\nline 1\nline 2\n```");
        const QTextCharFormat inlineCode = formatAt(*document, "make");
        QVERIFY(inlineCode.fontFixedPitch());
        QCOMPARE(inlineCode.intProperty(QTextFormat::FontPixelSize), 13);
        QCOMPARE(inlineCode.background().color(), MarkdownStyle::body().codeBackground);
        const QList<QTextBlock> blocks = blocksOf(*document);
        QCOMPARE(blocks.size(), 2);
        QVERIFY(blocks[1].blockFormat().hasProperty(MarkdownDocumentBuilder::CodeBlockProperty));
        QVERIFY(blocks[1].text().contains(QChar::LineSeparator)); // one block, kept lines
    }

    void blockQuotesCarryTheirDepth() {
        // The outer line has depth 1 and the nested line depth 2. The paragraph after the blank
        // line has no depth property at all.
        auto document = body("> outer\n>> inner\n\nafter");
        const QList<QTextBlock> blocks = blocksOf(*document);
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks[0].blockFormat().intProperty(MarkdownDocumentBuilder::QuoteDepthProperty),
                 1);
        QCOMPARE(blocks[1].blockFormat().intProperty(MarkdownDocumentBuilder::QuoteDepthProperty),
                 2);
        QVERIFY(!blocks[2].blockFormat().hasProperty(MarkdownDocumentBuilder::QuoteDepthProperty));
    }

    void githubExtensions() {
        // Strikethrough, a task list and a table in one body. Task markers become ☑ and ☐ in the
        // text.
        auto document =
            body("~~gone~~\n\n- [x] done\n- [ ] todo\n\n| a | b |\n|---|---|\n| 1 | 2 |");
        QVERIFY(formatAt(*document, "gone").fontStrikeOut());
        const QString text = document->toPlainText();
        QVERIFY2(text.contains("☑ done") && text.contains("☐ todo"), qPrintable(text));
        QTextTable* table = nullptr;
        // Keeps the first table among the root frame's child frames and ignores any later ones.
        for (QTextFrame* frame : document->rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable*>(frame);
        QVERIFY(table);
        // The table has two rows, the header and one body row, so cellAt(1, 1) is the body row's
        // second cell.
        QCOMPARE(table->rows(), 2);
        QCOMPARE(table->columns(), 2);
        QCOMPARE(table->cellAt(1, 1).firstCursorPosition().block().text(), "2");
    }

    void listsBecomeTextLists() {
        // Both numbered items share one QTextList. The nested bullet gets a list of its own, and
        // the outer list is decimal.
        auto document = body("1. one\n2. two\n   - nested");
        const QList<QTextBlock> blocks = blocksOf(*document);
        QCOMPARE(blocks.size(), 3);
        QVERIFY(blocks[0].textList());
        QCOMPARE(blocks[0].textList(), blocks[1].textList());
        QVERIFY(blocks[2].textList() && blocks[2].textList() != blocks[0].textList());
        QCOMPARE(blocks[0].textList()->format().style(), QTextListFormat::ListDecimal);
    }

    void quotedBodiesHaveDeadGoldLinks() {
        // In the quote style, links keep a colour but are not anchors and have no href, so they
        // cannot be clicked.
        auto document =
            MarkdownDocumentBuilder::build("[x](https://example.com)", MarkdownStyle::quote());
        const QTextCharFormat format = formatAt(*document, "x");
        QVERIFY(!format.isAnchor());
        QVERIFY(format.anchorHref().isEmpty());
        QCOMPARE(format.foreground().color(), QColor(0xFF815F26));
        QCOMPARE(document->defaultFont().pixelSize(), 12);
    }

    void oddInputNeverFails_data() {
        // Each row must yield a non-null document that can be laid out.
        QTest::addColumn<QString>("markdown");
        QTest::newRow("empty") << "";
        QTest::newRow("unclosed fence") << "```\ncode";
        QTest::newRow("deep quotes") << QString(500, '>') + " deep";
        QTest::newRow("deep lists") << QString("- ").repeated(300) + "x";
        QTest::newRow("table in a list") << "- | a |\n  |---|\n  | 1 |";
        QTest::newRow("ragged table") << "| a | b |\n|---|---|\n| 1 |\n| 1 | 2 | 3 |";
        // The string literal is split so \x02 does not swallow the following b as another hex
        // digit. The explicit size keeps the text after the embedded \0.
        QTest::newRow("control characters") << QString::fromLatin1("a\x01\x02"
                                                                   "b\r\nc\0d",
                                                                   10);
        // A high surrogate with no low surrogate after it.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x";
        QTest::newRow("empty link") << "[nothing]()";
    }
    void oddInputNeverFails() {
        QFETCH(QString, markdown);
        auto document = body(markdown);
        QVERIFY(document);
        // Setting a width forces layout, so size() exercises line breaking on these inputs.
        document->setTextWidth(300);
        QVERIFY(document->size().height() >= 0);
    }

    // Past the nesting bound the rest of the body is plain text: nothing nests deeper in the
    // document, and every character of the source is still there.
    void deepNestingIsBoundedAndKeepsTheText_data() {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("plainTail"); // shown as written
        // The tail is the whole input, so none of the 10,000 markers may be lost.
        const QString quotes = QString(10000, '>') + " deep";
        QTest::newRow("10,000 quotes") << quotes << quotes;
        QTest::newRow("10,000 list levels")
            << QString("- ").repeated(10000) + "x" << QString("- ").repeated(10000) + "x";
        QString stairs;
        // Line i is indented 2·i spaces, giving 60 ever deeper levels. The last line is the tail
        // that must survive as text.
        for (int i = 0; i < 60; ++i)
            stairs += QString(2 * i, ' ') + "- level " + QString::number(i) + "\n";
        QTest::newRow("indented list stairs") << stairs << QString(2 * 59, ' ') + "- level 59";
        QString lines = "> a\n" + QString("> ").repeated(40) + "b\n" + "> c";
        QTest::newRow("deep line among shallow ones") << lines << QString("> ").repeated(40) + "b";
    }
    void deepNestingIsBoundedAndKeepsTheText() {
        QFETCH(QString, markdown);
        QFETCH(QString, plainTail);
        auto document = body(markdown);
        // Quote depth, block indent and list indent are all measured, so each one has to stay
        // within maxNesting.
        int deepest = 0;
        for (const QTextBlock& block : blocksOf(*document)) {
            const QTextBlockFormat format = block.blockFormat();
            deepest =
                qMax(deepest, format.intProperty(MarkdownDocumentBuilder::QuoteDepthProperty));
            deepest = qMax(deepest, format.indent());
            if (block.textList())
                deepest = qMax(deepest, block.textList()->format().indent());
        }
        QVERIFY2(deepest <= MarkdownDocumentBuilder::maxNesting,
                 qPrintable(QString::number(deepest)));
        // Plain text past the bound must not explode into one block per marker.
        QVERIFY(document->blockCount() <= 2 * MarkdownDocumentBuilder::maxNesting + 10);
        // Long plain lines are cut into blocks; the characters are all there.
        QVERIFY(document->toPlainText().remove(u'\n').contains(QString(plainTail).remove(u'\n')));
    }

    void shallowNestingStaysMarkdown() {
        // The 200 spaces sit inside a fence, so they are code content. The closing "> one" must
        // still come out as depth 1.
        auto document = body("> > > three\n\n```\n" + QString(200, ' ') + "code\n```\n\n> one");
        QList<int> depths;
        for (const QTextBlock& block : blocksOf(*document))
            depths << block.blockFormat().intProperty(MarkdownDocumentBuilder::QuoteDepthProperty);
        QVERIFY(depths.contains(3));
        QCOMPARE(depths.last(), 1); // a deeply indented code line does not count as nesting
    }

    // A 1 MiB body: Markdown is read for the first part only, then plain text in blocks of
    // bounded length up to a bound, then a line saying how much is left out. Copying the row
    // still gives every character.
    void hugeBodyIsLaidOutInBoundedBlocks_data() {
        QTest::addColumn<QString>("markdown");
        QString lines;
        // Lines are added until the text reaches at least 1024·1024 UTF-16 units. Each line has
        // bold and italic markers and its own position, so no two lines are equal.
        while (lines.size() < 1024 * 1024)
            lines += "**太字** と *斜体* の行 " + QString::number(lines.size()) + "\n";
        QTest::newRow("many lines") << lines;
        // The six-character unit "**x** " repeated 1024·1024/6 times gives about 1 MiB with no
        // newline at all.
        QTest::newRow("one line") << QString("**x** ").repeated(1024 * 1024 / 6);
    }
    void hugeBodyIsLaidOutInBoundedBlocks() {
        QFETCH(QString, markdown);
        auto document = body(markdown);
        // Line separators become newlines so the text can be compared with slices of the source.
        const QString text = document->toPlainText().replace(QChar::LineSeparator, u'\n');
        // cut is where the Markdown part ends; the plain part starts there.
        const qsizetype cut = MarkdownDocumentBuilder::markdownLength(markdown);
        QVERIFY(cut <= MarkdownDocumentBuilder::markdownLimit);
        QVERIFY(MarkdownDocumentBuilder::isElided(markdown));
        // Markdown before the bound (its markers consumed), the raw source after it.
        const QString shownPlain = markdown.mid(cut, MarkdownDocumentBuilder::plainLimit);
        // The Markdown part's asterisks are all consumed as markers, so every asterisk left in the
        // text comes from the raw slice.
        QCOMPARE(text.count(u'*'), shownPlain.count(u'*'));
        QVERIFY(text.contains(shownPlain.trimmed().right(200)));
        // The closing line gives the number of characters not shown: the whole length minus the
        // Markdown part and the plain slice.
        QVERIFY(
            text.endsWith(QStringLiteral("（長すぎるため残り %1 文字は表示していません）")
                              .arg(markdown.size() - cut - MarkdownDocumentBuilder::plainLimit)));
        // The shown text is bounded by the two limits plus a little slack for the closing line.
        QVERIFY(text.size() <
                MarkdownDocumentBuilder::markdownLimit + MarkdownDocumentBuilder::plainLimit + 100);
        int longest = 0;
        for (const QTextBlock& block : blocksOf(*document))
            longest = qMax(longest, block.length());
        // QTextBlock::length counts the block separator, hence the + 1.
        QVERIFY2(longest <= MarkdownDocumentBuilder::markdownLimit + 1,
                 qPrintable(QString::number(longest)));
        QVERIFY(document->blockCount() < 100);

        // Copying goes through the row layout and must return the full source, even though the
        // display was cut.
        ChatMessage message;
        message.id = 1;
        message.body = markdown;
        MessageRowLayout row(TimelineRow::forMessage(message), TimelineContext{});
        QCOMPARE(row.copyText(), markdown);
    }

    void bodyWithinTheBoundsIsWhole() {
        // The body is longer than markdownLimit alone, yet it is expected whole, with all 1000 y's
        // shown.
        const QString markdown = QString("x").repeated(MarkdownDocumentBuilder::markdownLimit) +
                                 "\n" + QString("y").repeated(1000);
        QVERIFY(!MarkdownDocumentBuilder::isElided(markdown));
        QCOMPARE(body(markdown)->toPlainText().count(u'y'), 1000);
    }

    void emptyLinkHasNoAddress() {
        // An empty link destination produces no href.
        auto document = body("[nothing]()");
        QVERIFY(formatAt(*document, "nothing").anchorHref().isEmpty());
    }
};

QTEST_MAIN(TestTimelineMarkdown)
#include "test_timeline_markdown.moc"
