/*
 * Draws the chat timeline as a custom scroll area. Rows are kept as entries whose layouts are
 * built lazily, an offset table holds each row's estimated or measured height, and a key-to-slot
 * index finds rows by key. Scrolling is anchored to a row key plus an offset into that row, or
 * pinned to the bottom; syncLayout measures the rows in view, repeats until heights settle, then
 * sets the scroll bar from desiredTop. Painting builds what is visible, draws action bars over the
 * rows and then lets go of pictures and layouts far from view. Every row change ends in
 * syncLayout, and changes to the row list also reset the accessibility tree.
 */
#include "screens/chat/timeline/timeline_view.h"

#include "screens/chat/timeline/action_bar_layout.h"
#include "screens/chat/timeline/message_row_layout.h"
#include "screens/chat/timeline/system_line_layout.h"
#include "screens/chat/timeline/timeline_accessible.h"
#include "screens/chat/timeline/unread_divider_layout.h"
#include "theme/app_theme.h"
#include "theme/theme_notifier.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace velmio {

namespace {

// Pictures of rows further than this many viewport heights from the view are released.
constexpr int releaseDistance = 3;

} // namespace

TimelineView::TimelineView(QWidget* parent)
    : QAbstractScrollArea(parent) {
    TimelineAccessible::install();
    setObjectName(QStringLiteral("timelineView"));
    setAccessibleName(QStringLiteral("メッセージ"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setObjectName(QStringLiteral("timelineRows"));
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Any running row transition repaints the viewport.
    connect(&m_transitions, &RowTransitions::changed, viewport(), qOverload<>(&QWidget::update));
    wireJumpAnimation();
    // Rows are laid out in the theme's type and colours: build them again, keeping the row
    // at the top of the view where it was.
    onThemeChanged(this, [this] {
        dropLayouts();
        syncLayout();
    });
}

TimelineView::~TimelineView() = default;

void TimelineView::setContext(TimelineContext context) {
    // The old source's signals are cut before the context is replaced, so a previous image source
    // no longer makes rows remeasure.
    disconnect(m_imageReady);
    disconnect(m_imageFailed);
    m_context = std::move(context);
    if (TimelineImageSource* images = m_context.images) {
        m_imageReady =
            connect(images, &TimelineImageSource::ready, this, &TimelineView::onImageChanged);
        m_imageFailed =
            connect(images, &TimelineImageSource::failed, this, &TimelineView::onImageChanged);
    }
    // The URL-to-row map is cleared because every layout that filled it is dropped just below.
    m_imageRows.clear();
    dropLayouts(); // rebuilt for the new context as rows come into view
    syncLayout();
}

std::unique_ptr<RowLayout> TimelineView::makeLayout(const TimelineRow& row) const {
    switch (row.kind) {
    case TimelineRow::Kind::Message:
        return std::make_unique<MessageRowLayout>(row, m_context);
    case TimelineRow::Kind::SystemLine:
        return std::make_unique<SystemLineLayout>(
            row.message ? row.message->body.value_or(QString()) : QString());
    case TimelineRow::Kind::UnreadDivider:
        break;
    }
    return std::make_unique<UnreadDividerLayout>();
}

RowLayout* TimelineView::layoutAt(int index) const {
    // Builds the layout only on first use; it can do so in a const method because painting and
    // accessibility call it, so the entries are mutable. Each build is recorded in m_built for
    // dropFarLayouts, and its image URLs are noted for onImageChanged.
    Entry& entry = m_entries[size_t(index)];
    if (!entry.layout) {
        entry.layout = makeLayout(entry.row);
        m_built.insert(entry.row.key());
        noteImages(entry.row.key(), *entry.layout);
    }
    return entry.layout.get();
}

void TimelineView::insertEntries(int at, const QList<TimelineRow>& rows) {
    std::vector<Entry> added;
    std::vector<int> heights;
    QSet<QString> keys;
    for (const TimelineRow& row : rows) {
        const QString key = row.key();
        // Keys already shown or repeated within this batch are skipped, and so is a message row
        // with no message.
        if (m_index.contains(key) || keys.contains(key) ||
            (row.kind != TimelineRow::Kind::UnreadDivider && !row.message))
            continue; // a row is shown once; a message row needs its message
        keys.insert(key);
        added.push_back(Entry{row, nullptr});
        // A new row gets an estimated height (30 for the divider) until syncLayout measures it.
        heights.push_back(row.message ? MessageRowLayout::estimateHeight(*row.message) : 30);
    }
    const int before = rowCount();
    m_entries.insert(m_entries.begin() + at, std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
    m_offsets.insert(at, heights);
    // Rows added at either end take the next free slots, so the index grows by their number
    // only; rows put inside renumber everything.
    const qint64 count = qint64(added.size());
    // Prepending to a non-empty list moves m_firstSlot down so existing keys keep their slots.
    // Example: rows in slots 0 to 2, prepending two gives m_firstSlot -2 and the new rows slots -2
    // and -1.
    if (at == 0 && before > 0) {
        m_firstSlot -= count;
        for (qint64 i = 0; i < count; ++i)
            m_index.insert(m_entries[size_t(i)].row.key(), m_firstSlot + i);
    } else if (at == before) {
        for (qint64 i = 0; i < count; ++i)
            m_index.insert(m_entries[size_t(before + i)].row.key(), m_firstSlot + before + i);
    } else {
        rebuildIndex();
    }
}

// Renumbers from 0 and resets m_firstSlot; needed after any insert inside the list and after a
// removal.
void TimelineView::rebuildIndex() {
    m_index.clear();
    m_index.reserve(qsizetype(m_entries.size()));
    m_firstSlot = 0;
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.insert(m_entries[i].row.key(), qint64(i));
}

void TimelineView::noteImages(const QString& key, const RowLayout& layout) const {
    for (const QUrl& url : layout.imageUrls()) {
        // The same URL and row pair is kept only once in the multi-hash.
        if (!m_imageRows.contains(url, key))
            m_imageRows.insert(url, key);
    }
}

void TimelineView::dropLayouts() {
    // Layouts go but the heights in m_offsets stay, so the next syncLayout starts from the old
    // heights and corrects those in view.
    for (Entry& entry : m_entries)
        entry.layout.reset();
    m_built.clear();
    m_withImages.clear();
}

void TimelineView::setRows(const QList<TimelineRow>& rows) {
    // Every piece of per-row state is cleared and the view starts pinned to the bottom.
    m_entries.clear();
    m_built.clear();
    m_index.clear();
    m_firstSlot = 0;
    m_imageRows.clear();
    m_offsets.clear();
    m_withImages.clear();
    m_anchorKey.clear();
    m_atBottom = true;
    m_followTop = false;
    insertEntries(0, rows);
    syncLayout();
    TimelineAccessible::rowsReset(this);
    // The room-switch benchmark waits for the first paint with rows in it.
    viewport()->setProperty("benchReady", !rows.isEmpty());
}

void TimelineView::prependRows(const QList<TimelineRow>& rows) {
    insertEntries(0, rows);
    syncLayout();
    TimelineAccessible::rowsReset(this);
    // When the user asked for the oldest row, the new top is shown, or made current if the view
    // has focus, and another page is asked for while still near the top.
    if (m_followTop) {
        if (hasFocus())
            moveCurrent(0);
        else
            showTop();
        requestOlderIfNearTop();
    }
}

void TimelineView::appendRows(const QList<TimelineRow>& rows) {
    insertEntries(rowCount(), rows);
    syncLayout();
    TimelineAccessible::rowsReset(this);
}

void TimelineView::insertRows(int index, const QList<TimelineRow>& rows) {
    insertEntries(qBound(0, index, rowCount()), rows);
    syncLayout();
    TimelineAccessible::rowsReset(this);
}

void TimelineView::updateRow(const TimelineRow& row) {
    const int index = indexOf(row.key());
    // The same rule as insertEntries: a message row without a message is ignored.
    if (index < 0 || (row.kind != TimelineRow::Kind::UnreadDivider && !row.message))
        return;
    // The layout is dropped so it is built again for the new row; the old height stays until it is
    // remeasured.
    m_entries[size_t(index)] = Entry{row, nullptr};
    m_built.remove(row.key());
    m_withImages.remove(row.key());
    syncLayout();
}

void TimelineView::removeRow(const QString& key) {
    const int index = indexOf(key);
    if (index < 0)
        return;
    if (m_anchorKey == key) { // the next row takes the anchor's place
        // Example: removing the anchor at index 4 of 5 rows moves the anchor to index 3; the
        // offset resets to that row's top.
        const int next = index + 1 < rowCount() ? index + 1 : index - 1;
        m_anchorKey = next >= 0 ? rowAt(next).key() : QString();
        m_anchorOffset = 0;
    }
    m_entries.erase(m_entries.begin() + index);
    m_offsets.remove(index);
    // Erasing shifts every later row, so all slots are renumbered.
    rebuildIndex();
    m_built.remove(key);
    m_selected.remove(key);
    m_reactionsOpen.remove(key);
    m_withImages.remove(key);
    if (m_selectionKey == key)
        m_selectionKey.clear();
    // Focus moves to the row now at the same index, or to the new last row.
    if (m_focusKey == key)
        m_focusKey = rowCount() > 0 ? rowAt(qMin(index, rowCount() - 1)).key() : QString();
    syncLayout();
    TimelineAccessible::rowsReset(this);
}

QRect TimelineView::rowRect(int index) const {
    // Offsets are in content coordinates; subtracting the scroll value gives viewport coordinates.
    const qint64 top = m_offsets.top(index) - verticalScrollBar()->value();
    return QRect(0, int(top), viewport()->width(), m_offsets.height(index));
}

bool TimelineView::isRowVisible(const QString& key) const {
    const int index = indexOf(key);
    return index >= 0 && rowRect(index).intersects(viewport()->rect());
}

qint64 TimelineView::desiredTop() const {
    // Pinned to the bottom gives the furthest scroll; otherwise the anchor's top plus its offset,
    // clamped. Example: total 2000, viewport 500, anchor top 800 with offset -100 gives 700 within
    // a maximum of 1500.
    const qint64 maxTop = qMax<qint64>(0, m_offsets.total() - viewport()->height());
    const int anchor = indexOf(m_anchorKey);
    if (m_atBottom)
        return maxTop;
    if (anchor < 0)
        return 0;
    return std::clamp<qint64>(m_offsets.top(anchor) + m_anchorOffset, 0, maxTop);
}

void TimelineView::syncLayout() {
    const int width = viewport()->width();
    const int height = viewport()->height();
    if (width <= 0 || m_entries.empty()) {
        applyScrollBar(0);
        return;
    }
    m_lastWidth = width;
    // Measure what is in view; measuring may change what is in view, so go again until still.
    for (int pass = 0; pass < 16; ++pass) {
        const qint64 top = desiredTop();
        const int first = m_offsets.indexAt(top);
        const int last = m_offsets.indexAt(top + height);
        bool changed = false;
        for (int i = first; i <= last; ++i) {
            const int measured = layoutAt(i)->height(width);
            if (measured != m_offsets.height(i)) {
                m_offsets.setHeight(i, measured);
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    // The final position uses the heights just measured.
    applyScrollBar(desiredTop());
}

void TimelineView::applyScrollBar(qint64 top) {
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height();
    // The flag makes scrollContentsBy ignore this programmatic setValue, so it is not taken as a
    // user scroll.
    m_applying = true;
    bar->setRange(0, int(qMax<qint64>(0, m_offsets.total() - height)));
    bar->setPageStep(height);
    bar->setSingleStep(48);
    bar->setValue(int(top));
    m_applying = false;
    viewport()->update();
}

void TimelineView::noteScrolled(qint64 top) {
    // Records the row at the top and how far into it the view starts, so later height changes keep
    // that row in place; within 2 pixels of the maximum counts as at the bottom.
    const int index = m_offsets.indexAt(top);
    m_anchorKey = index >= 0 ? rowAt(index).key() : QString();
    m_anchorOffset = index >= 0 ? top - m_offsets.top(index) : 0;
    m_atBottom = top >= verticalScrollBar()->maximum() - 2;
}

void TimelineView::scrollContentsBy(int, int) {
    if (m_applying)
        return;
    m_followTop = false; // the user scrolls: the view no longer seeks the oldest row
    const int top = verticalScrollBar()->value();
    noteScrolled(top);
    syncLayout();
    // Reaching the top emits nearTop, the signal that asks for older rows.
    if (verticalScrollBar()->value() <= nearTopDistance && !m_entries.empty())
        Q_EMIT nearTop();
}

void TimelineView::scrollToBottom() {
    stopJump();
    m_atBottom = true;
    m_followTop = false;
    syncLayout();
}

void TimelineView::showTop() {
    if (m_entries.empty())
        return;
    m_atBottom = false;
    m_anchorKey = rowAt(0).key();
    m_anchorOffset = 0;
    syncLayout();
    // Reads the real, possibly clamped, scroll position back into the anchor.
    noteScrolled(verticalScrollBar()->value());
}

void TimelineView::scrollToOldest(bool moveCurrentRow) {
    if (m_entries.empty())
        return;
    if (moveCurrentRow)
        moveCurrent(0);
    else
        showTop();
    // Stays set until the user scrolls or another scroll request clears it, so later prepends keep
    // the top in view.
    m_followTop = true;
    requestOlderIfNearTop();
}

void TimelineView::requestOlderIfNearTop() {
    // Queued: the answer prepends rows, which must not happen inside the caller's own update.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_entries.empty() && verticalScrollBar()->value() <= nearTopDistance)
                Q_EMIT nearTop();
        },
        Qt::QueuedConnection);
}

void TimelineView::scrollToRow(const QString& key) {
    const int index = indexOf(key);
    if (index < 0 || viewport()->width() <= 0)
        return;
    m_followTop = false;
    // The row is measured first so the centring uses its real height.
    const int height = layoutAt(index)->height(viewport()->width());
    m_offsets.setHeight(index, height);
    m_atBottom = false;
    m_anchorKey = key;
    // Centres the row: a 100 high row in a 600 high viewport gives 50 - 300 = -250, so the row's
    // top sits 250 below the view's top; clamping may move it at either end.
    m_anchorOffset = height / 2 - viewport()->height() / 2;
    syncLayout();
    noteScrolled(verticalScrollBar()->value());
}

void TimelineView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    syncLayout();
}

void TimelineView::onImageChanged(const QUrl& url) {
    // Rows out of view are only marked: they are measured again when they come into view.
    bool changed = false;
    for (auto it = m_imageRows.find(url); it != m_imageRows.end() && it.key() == url; ++it) {
        const int index = indexOf(it.value());
        if (index >= 0 && m_entries[size_t(index)].layout) { // others are measured when built
            m_entries[size_t(index)].layout->invalidate();
            changed = true;
        }
    }
    // One syncLayout after all affected rows are invalidated.
    if (changed)
        syncLayout();
}

void TimelineView::releaseFarImages(qint64 top) {
    // With a 500 high viewport the reach is 1500.
    const qint64 reach = qint64(releaseDistance) * viewport()->height();
    for (auto it = m_withImages.begin(); it != m_withImages.end();) {
        const int index = indexOf(*it);
        // A row is far when it ends more than reach above the view or starts more than reach below
        // it; a row no longer present counts as far. Example: viewport 500 at top 2000: rows
        // ending before 500 or starting after 4000.
        const bool far = index < 0 ||
                         m_offsets.top(index) + m_offsets.height(index) < top - reach ||
                         m_offsets.top(index) > top + viewport()->height() + reach;
        if (!far) {
            ++it;
            continue;
        }
        if (index >= 0 && m_entries[size_t(index)].layout)
            m_entries[size_t(index)].layout->releaseImages();
        it = m_withImages.erase(it);
    }
}

void TimelineView::dropFarLayouts(qint64 top) {
    // A far row keeps only its measured height; its layout is built again when it comes back.
    const qint64 reach = qint64(releaseDistance) * viewport()->height();
    for (auto it = m_built.begin(); it != m_built.end();) {
        const int index = indexOf(*it);
        const bool far = index < 0 ||
                         m_offsets.top(index) + m_offsets.height(index) < top - reach ||
                         m_offsets.top(index) > top + viewport()->height() + reach;
        // The row holding the text selection keeps its layout.
        if (!far || *it == m_selectionKey) {
            ++it;
            continue;
        }
        if (index >= 0) {
            m_entries[size_t(index)].layout->releaseImages();
            m_entries[size_t(index)].layout.reset();
        }
        // Its pictures are already released, so the row leaves the image set as well.
        m_withImages.remove(*it);
        it = m_built.erase(it);
    }
}

bool TimelineView::showsActionBar(const QString& key) const {
    const int index = indexOf(key);
    if (index < 0 || rowAt(index).kind != TimelineRow::Kind::Message)
        return false;
    // The bar shows for a hovered, selected or reaction-open message row, or for the focused row
    // while a control in it has keyboard focus.
    return m_hoverKey == key || m_selected.contains(key) || m_reactionsOpen.contains(key) ||
           (hasFocus() && key == m_focusKey && m_control.kind != TimelineHit::Kind::None);
}

QRect TimelineView::barRect(int index) const {
    QRect rect = rowRect(index);
    // The top is clamped into the viewport so the bar of a row scrolled partly above stays
    // visible, but never below the row's bottom.
    rect.setTop(qMin(qMax(rect.top(), 0), rect.bottom()));
    return rect;
}

void TimelineView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const auto& palette = appTheme().timeline;
    painter.fillRect(viewport()->rect(), palette.rowBackground);
    if (m_entries.empty())
        return;
    const qint64 top = verticalScrollBar()->value();
    const int first = m_offsets.indexAt(top);
    const int last = m_offsets.indexAt(top + viewport()->height());
    QList<int> bars;
    for (int i = first; i <= last; ++i) {
        const Entry& entry = m_entries[size_t(i)];
        RowLayout* layout = layoutAt(i);
        const QString key = entry.row.key();
        RowPaintState state;
        state.hovered = m_hoverKey == key;
        state.selected = m_selected.contains(key);
        state.focused = hasFocus() && m_focusKey == key;
        state.highlighted = entry.row.highlighted;
        // Selection drives the hover background too, so a selected row keeps it without the
        // pointer.
        m_transitions.setTarget(key, RowTransitions::Ground::Hover,
                                state.hovered || state.selected);
        m_transitions.setTarget(key, RowTransitions::Ground::Highlight, state.highlighted);
        state.hoverLevel = m_transitions.level(key, RowTransitions::Ground::Hover);
        state.highlightLevel = m_transitions.level(key, RowTransitions::Ground::Highlight);
        if (m_selectionKey == key) {
            // The range is ordered whichever way the drag went.
            state.selectionStart = std::min(m_selectionAnchor, m_selectionPosition);
            state.selectionEnd = std::max(m_selectionAnchor, m_selectionPosition);
        }
        layout->paint(painter, rowRect(i), state);
        // Rows with pictures are noted here for releaseFarImages.
        if (!layout->imageUrls().isEmpty())
            m_withImages.insert(key);
        if (showsActionBar(key))
            bars << i;
    }
    for (int i : bars) // over the rows, so a bar may reach into the next row
        ActionBarLayout(rowAt(i), m_reactionsOpen.contains(rowAt(i).key()), barRect(i))
            .paint(painter);
    paintControlFocus(painter);
    // Releasing comes after painting, measured from the current scroll top.
    releaseFarImages(top);
    dropFarLayouts(top);
}

} // namespace velmio
