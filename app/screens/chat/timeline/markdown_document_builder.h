#pragma once

#include "screens/chat/timeline/markdown_style.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextFormat>

#include <memory>
#include <vector>

class QTextDocument;
class QTextList;
class QTextTable;
struct cmark_node;

namespace velmio {

// Parses GitHub-flavoured Markdown once and builds the QTextDocument that the timeline draws.
// Raw HTML stays visible as text, images are shown as their alt text (never fetched), and a
// single line break in the source is a line break in the output.
//
// What a sender writes must not stall the screen: Markdown is read for the first
// `markdownLimit` characters and only as far as containers (quotes, lists) nest at most
// `maxNesting` deep; from the first line past either bound the rest is shown as plain text,
// at most `plainLimit` characters of it, then a line that says how much was left out.
class MarkdownDocumentBuilder {
public:
    static constexpr int maxNesting = 32;
    static constexpr int markdownLimit = 32 * 1024;
    static constexpr int plainBlockLimit = 4096; // plain text goes in blocks of this length
    static constexpr int plainLimit = 64 * 1024;

    // Block properties that the painter draws itself (rounded code grounds, quote bars).
    static constexpr int QuoteDepthProperty = QTextFormat::UserProperty + 1;
    static constexpr int CodeBlockProperty = QTextFormat::UserProperty + 2;

    static std::unique_ptr<QTextDocument> build(const QString& markdown,
                                                const MarkdownStyle& style);

    // How much of `source` is read as Markdown (the rest is plain text).
    static qsizetype markdownLength(const QString& source);
    // Whether the document of `source` leaves part of it out.
    static bool isElided(const QString& source);

private:
    MarkdownDocumentBuilder(QTextDocument* document, const MarkdownStyle& style);

    void appendPlain(const QString& text);

    void walk(cmark_node* root);
    void enter(cmark_node* node);
    void leave(cmark_node* node);
    void enterCustom(cmark_node* node, const char* type);
    void leaveCustom(cmark_node* node, const char* type);

    void startBlock(QTextBlockFormat format = {});
    void insertText(const QString& text);
    void insertText(const QString& text, const QTextCharFormat& format);
    void pushFormat(const QTextCharFormat& change);
    void popFormat();
    QTextBlockFormat paragraphFormat() const;
    QTextCharFormat codeFormat() const;

    struct ListState {
        bool ordered = false;
        QTextList* list = nullptr;
    };
    struct TableState {
        QTextTable* table = nullptr;
        int row = -1;
        int column = -1;
    };

    MarkdownStyle m_style;
    QTextCursor m_cursor;
    std::vector<QTextCharFormat> m_formats;
    std::vector<ListState> m_lists;
    std::vector<TableState> m_tables;
    QString m_taskPrefix;
    int m_quoteDepth = 0;
    int m_blocks = 0;
    bool m_reuseBlock = true; // the next block goes into the empty block under the cursor
    bool m_itemPending = false;
};

} // namespace velmio
