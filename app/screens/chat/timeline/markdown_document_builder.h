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
class MarkdownDocumentBuilder {
public:
    // Block properties that the painter draws itself (rounded code grounds, quote bars).
    static constexpr int QuoteDepthProperty = QTextFormat::UserProperty + 1;
    static constexpr int CodeBlockProperty = QTextFormat::UserProperty + 2;

    static std::unique_ptr<QTextDocument> build(const QString& markdown,
                                                const MarkdownStyle& style);

private:
    MarkdownDocumentBuilder(QTextDocument* document, const MarkdownStyle& style);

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

    QTextDocument* m_document;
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
