/*
 * Turns Markdown into a QTextDocument. build cuts the source at markdownLength and parses the kept
 * part with cmark-gfm. It walks the node tree, and enter and leave map each node to blocks, lists,
 * tables and character formats; the rest is appended as capped plain text. While walking, the
 * builder keeps a stack of character formats, a stack of open lists with a pending-item flag, a
 * stack of open tables, the quote depth and a count of blocks, and it writes everything through
 * one cursor. Every block starts in startBlock, which applies the quote and list state.
 */
#include "screens/chat/timeline/markdown_document_builder.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <cstring>

namespace velmio {

namespace {

// A node without a literal gives an empty string.
QString textOf(cmark_node* node) {
    const char* literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

// A null type string matches nothing.
bool isType(const char* type, const char* name) {
    return type && std::strcmp(type, name) == 0;
}

// One parser set up with the GitHub extensions; the registry is global to the library.
cmark_node* parse(const QByteArray& source) {
    // The extensions are registered once per process, on the first parse.
    static const bool registered = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return true;
    }();
    Q_UNUSED(registered);
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_HARDBREAKS);
    // An extension that the library does not find is skipped.
    for (const char* name : {"table", "strikethrough", "tasklist", "autolink"}) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, source.constData(), size_t(source.size()));
    cmark_node* root = cmark_parser_finish(parser);
    // The parser is freed before the tree is used. The caller owns the root and must free it with
    // cmark_node_free.
    cmark_parser_free(parser);
    // Delimiters that made no emphasis split text ("white_check_mark"): one node per run.
    cmark_consolidate_text_nodes(root);
    return root;
}

// How deep the line's containers nest: block-quote markers, list markers and indentation
// (two columns a level, as a list item's content needs at least that).
int nestingOf(QStringView line) {
    // Counts each '>' and each list marker as one level, and adds the spaces at any position, a
    // tab counting as 4. The scan stops at the first other character.
    int depth = 0;
    int spaces = 0;
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (c == QLatin1Char(' ')) {
            ++spaces;
            ++i;
        } else if (c == QLatin1Char('\t')) {
            spaces += 4;
            ++i;
        } else if (c == QLatin1Char('>')) {
            ++depth;
            ++i;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('+')) &&
                   i + 1 < line.size() && line.at(i + 1) == QLatin1Char(' ')) {
            ++depth;
            i += 2;
        } else if (c.isDigit()) {
            qsizetype j = i;
            while (j < line.size() && line.at(j).isDigit())
                ++j;
            if (j + 1 < line.size() &&
                (line.at(j) == QLatin1Char('.') || line.at(j) == QLatin1Char(')')) &&
                line.at(j + 1) == QLatin1Char(' ')) {
                ++depth;
                i = j + 2;
            } else {
                // Digits that are not followed by '.' or ')' and then a space are text, which ends
                // the scan.
                break;
            }
        } else {
            break;
        }
    }
    // "  > - item" counts 3 spaces and 2 markers, which gives 2 + 3 / 2 = 3.
    return depth + spaces / 2;
}

// Any line that starts with three backticks or three tildes after trimming toggles the fence state
// in markdownLength.
bool isFence(QStringView line) {
    const QStringView trimmed = line.trimmed();
    return trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~");
}

} // namespace

// Returns the length of the prefix kept as Markdown. The prefix stops at the start of the first
// line that ends beyond markdownLimit, or at the first line outside a fence that nests deeper than
// maxNesting. Lines inside a fence are never checked for nesting, and an empty source gives 0.
qsizetype MarkdownDocumentBuilder::markdownLength(const QString& source) {
    bool inFence = false;
    qsizetype start = 0;
    while (start < source.size()) {
        qsizetype end = source.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = source.size();
        // A line that runs past the limit is left out of the Markdown part as a whole, so the cut
        // always falls at the start of a line.
        if (end > markdownLimit)
            return start;
        const QStringView line = QStringView(source).mid(start, end - start);
        if (isFence(line))
            inFence = !inFence;
        else if (!inFence && nestingOf(line) > maxNesting)
            return start;
        // Stepping to end + 1 skips the newline; on the last line it passes the size and ends the
        // loop.
        start = end + 1;
    }
    return source.size();
}

// True when the part left after the Markdown prefix is longer than plainLimit, which is the amount
// appendPlain shows.
bool MarkdownDocumentBuilder::isElided(const QString& source) {
    return source.size() - markdownLength(source) > plainLimit;
}

std::unique_ptr<QTextDocument> MarkdownDocumentBuilder::build(const QString& markdown,
                                                              const MarkdownStyle& style) {
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setUndoRedoEnabled(false);
    QFont font = document->defaultFont();
    font.setPixelSize(style.pixelSize);
    document->setDefaultFont(font);
    // Only the prefix up to this length is parsed; the rest goes to appendPlain after the walk.
    const qsizetype length = markdownLength(markdown);
    // One edit block for the whole build: outside one, every insertion lays out its block
    // again to place the cursor, which makes a long paragraph quadratic.
    QTextCursor edit(document.get());
    edit.beginEditBlock();
    MarkdownDocumentBuilder builder(document.get(), style);
    // A null root skips the walk, but the remainder is still appended.
    if (cmark_node* root = parse(markdown.left(length).toUtf8())) {
        builder.walk(root);
        cmark_node_free(root);
    }
    if (length < markdown.size())
        builder.appendPlain(markdown.mid(length));
    edit.endEditBlock();
    return document;
}

MarkdownDocumentBuilder::MarkdownDocumentBuilder(QTextDocument* document,
                                                 const MarkdownStyle& style)
    : m_style(style)
    , m_cursor(document) {
    // The base format sits at the bottom of the stack, and popFormat never removes it. Block
    // starts and plain text take it, so inline formats do not carry into a new block's char
    // format.
    QTextCharFormat base;
    base.setForeground(style.text);
    m_formats.push_back(base);
}

void MarkdownDocumentBuilder::walk(cmark_node* root) {
    cmark_iter* iter = cmark_iter_new(root);
    // Leaf nodes such as text, code, breaks and code blocks get only an enter event, so leave
    // needs no case for them.
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER)
            enter(node);
        else if (event == CMARK_EVENT_EXIT)
            leave(node);
    }
    cmark_iter_free(iter);
}

void MarkdownDocumentBuilder::enter(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_PARAGRAPH:
        // Cells hold their inlines directly; a paragraph inside one would be the same.
        startBlock();
        break;
    case CMARK_NODE_HEADING: {
        startBlock();
        // The heading level is clamped to 1–6 before indexing: level 2 gets 18 pixels, and levels
        // 5 and 6 both get 14.
        static const int sizes[] = {20, 18, 16, 15, 14, 14};
        QTextCharFormat heading;
        heading.setFontWeight(QFont::Bold);
        heading.setProperty(QTextFormat::FontPixelSize,
                            sizes[qBound(1, cmark_node_get_heading_level(node), 6) - 1]);
        pushFormat(heading);
        break;
    }
    case CMARK_NODE_BLOCK_QUOTE:
        // paragraphFormat reads this depth for every block started inside the quote.
        ++m_quoteDepth;
        break;
    case CMARK_NODE_LIST:
        // The QTextList itself is created later, by the first block of the first item.
        m_lists.push_back({cmark_node_get_list_type(node) == CMARK_ORDERED_LIST, nullptr});
        break;
    case CMARK_NODE_ITEM:
        // The next block to start becomes the item's first block, joins the list and receives the
        // task prefix.
        m_itemPending = true;
        if (isType(cmark_node_get_type_string(node), "tasklist"))
            m_taskPrefix = cmark_gfm_extensions_get_tasklist_item_checked(node)
                               ? QStringLiteral("☑ ")
                               : QStringLiteral("☐ ");
        break;
    case CMARK_NODE_CODE_BLOCK: {
        QTextBlockFormat block = paragraphFormat();
        // The block is tagged with CodeBlockProperty and indented 8 pixels more on the left and 8
        // on the right. Its top margin is 10 after an earlier block and 6 when it is the first
        // block.
        block.setProperty(CodeBlockProperty, true);
        block.setLeftMargin(block.leftMargin() + 8);
        block.setRightMargin(8);
        block.setTopMargin(m_blocks > 0 ? 10 : 6);
        block.setBottomMargin(6);
        startBlock(block);
        QString code = textOf(node);
        // The trailing newline is dropped and the inner newlines become line separators, so the
        // whole code block stays one QTextBlock.
        if (code.endsWith(QLatin1Char('\n')))
            code.chop(1);
        insertText(code.replace(QLatin1Char('\n'), QChar::LineSeparator), codeFormat());
        break;
    }
    case CMARK_NODE_HTML_BLOCK: {
        startBlock();
        QString html = textOf(node).trimmed();
        // A raw HTML block is inserted as literal text and is not interpreted.
        insertText(html.replace(QLatin1Char('\n'), QChar::LineSeparator));
        break;
    }
    case CMARK_NODE_THEMATIC_BREAK: {
        QTextBlockFormat rule = paragraphFormat();
        // A thematic break is an otherwise empty block with a trailing horizontal ruler as wide as
        // the block.
        rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                         QTextLength(QTextLength::PercentageLength, 100));
        startBlock(rule);
        break;
    }
    case CMARK_NODE_TEXT:
        // When plainText is set, it rewrites each text node before insertion; code spans and raw
        // HTML bypass it.
        insertText(m_style.plainText ? m_style.plainText(textOf(node)) : textOf(node));
        break;
    case CMARK_NODE_HTML_INLINE: // raw HTML is shown as the text it is
        insertText(textOf(node));
        break;
    case CMARK_NODE_SOFTBREAK:
    case CMARK_NODE_LINEBREAK:
        // Soft and hard breaks both become line separators, so lines break where the source did,
        // within one block.
        insertText(QString(QChar::LineSeparator));
        break;
    case CMARK_NODE_CODE:
        insertText(textOf(node), codeFormat());
        break;
    case CMARK_NODE_EMPH: {
        QTextCharFormat italic;
        italic.setFontItalic(true);
        pushFormat(italic);
        break;
    }
    case CMARK_NODE_STRONG: {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setForeground(m_style.bold);
        pushFormat(bold);
        break;
    }
    case CMARK_NODE_LINK:
    case CMARK_NODE_IMAGE: { // an image shows its alt text as a link; it is never fetched
        QTextCharFormat link;
        link.setForeground(m_style.link);
        link.setFontUnderline(true);
        const char* url = cmark_node_get_url(node);
        // An anchor is made only from a non-empty URL with linksActive set; otherwise the text
        // only looks like a link.
        if (m_style.linksActive && url && *url) {
            link.setAnchor(true);
            link.setAnchorHref(QString::fromUtf8(url));
        }
        pushFormat(link);
        break;
    }
    default:
        // GFM extension nodes have no core type, so enterCustom tells them apart by their type
        // string.
        enterCustom(node, cmark_node_get_type_string(node));
        break;
    }
}

void MarkdownDocumentBuilder::leave(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_HEADING:
    case CMARK_NODE_EMPH:
    case CMARK_NODE_STRONG:
    case CMARK_NODE_LINK:
    case CMARK_NODE_IMAGE:
        // Each of these pushed exactly one format on entry, so one pop restores the outer format.
        popFormat();
        break;
    case CMARK_NODE_BLOCK_QUOTE:
        --m_quoteDepth;
        break;
    case CMARK_NODE_LIST:
        m_lists.pop_back();
        break;
    case CMARK_NODE_ITEM:
        // Clearing the flag keeps an item that started no block from placing the next block into
        // its list.
        m_itemPending = false;
        m_taskPrefix.clear();
        break;
    default:
        leaveCustom(node, cmark_node_get_type_string(node));
        break;
    }
}

void MarkdownDocumentBuilder::enterCustom(cmark_node* node, const char* type) {
    if (isType(type, "strikethrough")) {
        QTextCharFormat strike;
        strike.setFontStrikeOut(true);
        pushFormat(strike);
    } else if (isType(type, "table")) {
        // The rows are counted from the node's children, so the table is created at its final size
        // before any cell is filled.
        int rows = 0;
        for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row))
            ++rows;
        const int columns = qMax(1, int(cmark_gfm_extensions_get_table_columns(node)));
        startBlock();
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderBrush(m_style.tableBorder);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setCellPadding(4);
        format.setCellSpacing(0);
        // From here, each row node advances the row and resets the column, and each cell advances
        // the column before the cursor moves into that cell.
        m_tables.push_back({m_cursor.insertTable(qMax(1, rows), columns, format)});
    } else if ((isType(type, "table_row") || isType(type, "table_header")) && !m_tables.empty()) {
        ++m_tables.back().row;
        m_tables.back().column = -1;
        if (isType(type, "table_header")) {
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            pushFormat(bold);
        }
    } else if (isType(type, "table_cell") && !m_tables.empty()) {
        TableState& state = m_tables.back();
        ++state.column;
        const QTextTableCell cell = state.table->cellAt(state.row, state.column);
        // If the row or column falls outside the table, the cursor stays where it was.
        if (cell.isValid())
            m_cursor = cell.firstCursorPosition();
    }
}

void MarkdownDocumentBuilder::leaveCustom(cmark_node*, const char* type) {
    if (isType(type, "strikethrough") || isType(type, "table_header")) {
        popFormat();
    } else if (isType(type, "table") && !m_tables.empty()) {
        // After the table, the cursor moves to the block that follows it. m_reuseBlock then makes
        // the next startBlock restyle that block instead of inserting another one.
        m_cursor = m_tables.back().table->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_tables.pop_back();
        m_reuseBlock = true;
    }
}

QTextBlockFormat MarkdownDocumentBuilder::paragraphFormat() const {
    QTextBlockFormat format;
    // The first block gets no top margin; every later block gets 4 pixels.
    format.setTopMargin(m_blocks > 0 ? 4 : 0);
    if (m_quoteDepth > 0) {
        format.setProperty(QuoteDepthProperty, m_quoteDepth);
        // Each quote level indents 12 pixels, so a quote nested two deep gets 24.
        format.setLeftMargin(12 * m_quoteDepth);
    }
    if (!m_lists.empty() && !m_itemPending)
        format.setIndent(int(m_lists.size())); // a later paragraph of a list item
    return format;
}

QTextCharFormat MarkdownDocumentBuilder::codeFormat() const {
    // The list of fixed-pitch families is looked up once and then shared.
    static const QStringList mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).families();
    // Starts from the current inline format, so code inside bold or a link keeps the weight and
    // the anchor; the colours are then replaced.
    QTextCharFormat code = m_formats.back();
    code.setFontFamilies(mono);
    code.setFontFixedPitch(true);
    code.setProperty(QTextFormat::FontPixelSize, m_style.codePixelSize);
    code.setForeground(m_style.code);
    code.setBackground(m_style.codeBackground);
    return code;
}

void MarkdownDocumentBuilder::startBlock(QTextBlockFormat format) {
    // An empty format means that the caller wants the current paragraph format.
    if (format.isEmpty())
        format = paragraphFormat();
    if (m_reuseBlock) {
        m_cursor.setBlockFormat(format);
        m_cursor.setBlockCharFormat(m_formats.front());
        m_reuseBlock = false;
    } else {
        // A new block takes the base char format, not the current inline one.
        m_cursor.insertBlock(format, m_formats.front());
    }
    ++m_blocks;
    // Only the first block of a pending item joins the list. The item's later blocks are indented
    // by paragraphFormat instead.
    if (m_itemPending && !m_lists.empty()) {
        ListState& state = m_lists.back();
        if (state.list) {
            state.list->add(m_cursor.block());
        } else {
            QTextListFormat list;
            list.setIndent(int(m_lists.size()));
            // Unordered lists alternate by depth: odd depths use a disc and even depths a circle.
            list.setStyle(state.ordered ? QTextListFormat::ListDecimal
                                        : (m_lists.size() % 2 ? QTextListFormat::ListDisc
                                                              : QTextListFormat::ListCircle));
            state.list = m_cursor.createList(list);
        }
        m_itemPending = false;
        if (!m_taskPrefix.isEmpty())
            insertText(m_taskPrefix);
    }
}

void MarkdownDocumentBuilder::appendPlain(const QString& source) {
    // At most plainLimit characters of the remainder are shown.
    const QString text = source.left(plainLimit);
    // Outside every list and quote, in the base format, in blocks of bounded length (cut at a
    // line break where there is one) so that no single paragraph is laid out at once and the
    // number of blocks stays small; line breaks inside a block are line separators.
    m_lists.clear();
    m_tables.clear();
    m_quoteDepth = 0;
    m_itemPending = false;
    // Moving to the end of the document takes the cursor out of any open table cell.
    m_cursor.movePosition(QTextCursor::End);
    QTextBlockFormat plain;
    plain.setTopMargin(m_blocks > 0 ? 4 : 0);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = qMin(text.size(), at + plainBlockLimit);
        if (end < text.size()) {
            // Looks back for a newline inside the chunk and uses it only if it lies past the
            // chunk's midpoint, so each chunk that is cut keeps more than half the limit. With a
            // limit of 1000, a newline at offset 300 is ignored and the chunk is cut at 1000.
            const qsizetype lineEnd = text.lastIndexOf(QLatin1Char('\n'), end - 1);
            if (lineEnd > at + plainBlockLimit / 2)
                end = lineEnd + 1;
        }
        QString chunk = text.mid(at, end - at);
        if (chunk.endsWith(QLatin1Char('\n')))
            chunk.chop(1);
        startBlock(plain);
        m_cursor.insertText(chunk.replace(QLatin1Char('\n'), QChar::LineSeparator),
                            m_formats.front());
        // Only the first plain block gets the separating top margin.
        plain.setTopMargin(0);
        at = end;
    }
    if (source.size() > plainLimit) { // the record keeps it all; copying the row gives it all
        startBlock(plain);
        QTextCharFormat note = m_formats.front();
        note.setFontItalic(true);
        // The italic note gives the number of characters left out: the source size minus
        // plainLimit.
        m_cursor.insertText(QStringLiteral("…（長すぎるため残り %1 文字は表示していません）")
                                .arg(source.size() - plainLimit),
                            note);
    }
}

void MarkdownDocumentBuilder::insertText(const QString& text) {
    insertText(text, m_formats.back());
}

void MarkdownDocumentBuilder::insertText(const QString& text, const QTextCharFormat& format) {
    if (m_reuseBlock) { // inline text before any block (a table cell is handled separately)
        m_reuseBlock = false;
        // Counting the reused block here keeps the top margins of later blocks as if startBlock
        // had begun it.
        ++m_blocks;
    }
    m_cursor.insertText(text, format);
}

void MarkdownDocumentBuilder::pushFormat(const QTextCharFormat& change) {
    QTextCharFormat merged = m_formats.back();
    merged.merge(change);
    m_formats.push_back(merged);
}

void MarkdownDocumentBuilder::popFormat() {
    // The base format always stays at the bottom, so an unmatched pop cannot empty the stack.
    if (m_formats.size() > 1)
        m_formats.pop_back();
}

} // namespace velmio
