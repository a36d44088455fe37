/*
 * Lays out a pressable card as a row: an optional leading widget, a column with an elided title
 * and a clamped subtitle, and a trailing caption. It also paints the card's rounded background.
 * The full subtitle stays in m_fullSubtitle; the label shows only a copy cut by clampLines to the
 * configured number of lines. That copy is made first at a width of 480 and again at the label's
 * real width on every resize.
 */
#include "screens/pins/tool_card.h"

#include "theme/app_theme.h"
#include "widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace velmio {

namespace {

// The first `lines` lines of `text` at `width`, the last one cut with an ellipsis.
QString clampLines(const QString& text, const QFont& font, int width, int lines) {
    // Before the label has a width, the text is returned whole rather than laid out at zero width.
    if (width <= 0)
        return text;
    const QFontMetrics metrics(font);
    QString result;
    // Each newline-separated paragraph is wrapped on its own, while `used` counts lines across all
    // of them.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    int used = 0;
    for (qsizetype p = 0; p < paragraphs.size() && used < lines; ++p) {
        QTextLayout layout(paragraphs.at(p), font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A line's start and length are only known after its width is set.
            line.setLineWidth(width);
            const QString part = paragraphs.at(p).mid(line.textStart(), line.textLength());
            ++used;
            // `more` holds while text remains, in this paragraph or a later one. With lines = 3
            // and the text a, b, c, d on separate lines, a and b are kept and c is the third line
            // with d still left, so the result is a, b and "c…".
            const bool more = line.textStart() + line.textLength() < paragraphs.at(p).size() ||
                              p + 1 < paragraphs.size();
            if (used == lines && more) {
                // The ellipsis is appended before eliding, so a short last line still ends in …
                // and a long one is cut to fit the width.
                result += metrics.elidedText(part + QStringLiteral("…"), Qt::ElideRight, width);
                layout.endLayout();
                return result;
            }
            result += part;
            // Reached when the last allowed line is also the end of the text, so no ellipsis is
            // added.
            if (used == lines)
                break;
        }
        layout.endLayout();
        if (p + 1 < paragraphs.size() && used < lines)
            result += QLatin1Char('\n');
    }
    // trimmed removes whitespace at both ends of the joined lines.
    return result.trimmed();
}

} // namespace

ToolCard::ToolCard(Content content, QWidget* parent)
    : PressableRow(parent)
    , m_fullSubtitle(content.subtitle) {
    const AppTheme& theme = appTheme();
    setFocusShape(theme.controlRadius, QMargins(1, 1, 1, 1));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    if (content.leading) {
        content.leading->setParent(this);
        row->addWidget(content.leading, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = new ElidedLabel(content.title, this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setFont(theme.font(TextRole::Body, QFont::DemiBold));
    m_title->setTextFormat(Qt::PlainText);
    column->addWidget(m_title);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->setFont(theme.font(TextRole::Small));
    m_subtitleLines = content.subtitleLines;
    // The width of 480 holds only until the first resize gives the label its real width.
    m_subtitle->setText(clampLines(content.subtitle, m_subtitle->font(), 480, m_subtitleLines));
    column->addWidget(m_subtitle);
    row->addLayout(column, 1);
    m_trailing = new QLabel(content.trailing, this);
    m_trailing->setObjectName(QStringLiteral("cardTrailing"));
    m_trailing->setFont(theme.font(TextRole::Caption));
    m_trailing->setProperty("role", QStringLiteral("muted"));
    m_trailing->setVisible(!content.trailing.isEmpty());
    row->addWidget(m_trailing, 0, Qt::AlignTop);
    // The accessible name carries the full subtitle, not the clamped copy.
    setAccessibleName(content.title + QLatin1Char(' ') + content.subtitle);
    // The value beside the title (a time, a size) is spoken too, after it.
    setAccessibleDescription(content.trailing);
}

QString ToolCard::title() const {
    return m_title->fullText();
}

QString ToolCard::subtitle() const {
    return m_fullSubtitle;
}

QString ToolCard::trailing() const {
    return m_trailing->text();
}

void ToolCard::resizeEvent(QResizeEvent* event) {
    PressableRow::resizeEvent(event);
    // Re-clamped from the full text, so widening the card brings back lines that were cut at a
    // narrower width.
    m_subtitle->setText(
        clampLines(m_fullSubtitle, m_subtitle->font(), m_subtitle->width(), m_subtitleLines));
}

void ToolCard::paintRow(QPainter& painter) {
    const AppTheme& theme = appTheme();
    painter.setPen(QPen(theme.divider, 1));
    painter.setBrush(theme.surface);
    // Inset by half a pixel so the 1-pixel border falls on whole pixels inside the widget's rect.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme.controlRadius,
                            theme.controlRadius);
}

} // namespace velmio
