#pragma once

#include "models/message_attachment.h"
#include "screens/chat/timeline/row_layout.h"
#include "screens/chat/timeline/row_offsets.h"
#include "screens/chat/timeline/row_transitions.h"
#include "screens/chat/timeline/timeline_context.h"
#include "screens/chat/timeline/timeline_hit.h"
#include "screens/chat/timeline/timeline_row.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QSet>
#include <QVariantAnimation>

class QKeyEvent;
class QPainter;

#include <deque>
#include <memory>

namespace velmio {

// The chat timeline: one custom-painted, virtualised view of immutable rows, oldest at the
// top. A row's layout (its Markdown parsed) is built when the row first comes near the view
// and dropped again once it is far away, its measured height kept; only the rows in view are
// laid out and painted, so the cost of a row does not grow with the history. The scroll position is
// held as a row and an offset into it, so rows prepended above or a row changing height never move
// what the user looks at; at the bottom the view follows new rows. Every action is reported as a
// signal; the view changes nothing.
class TimelineView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TimelineView(QWidget* parent = nullptr);
    ~TimelineView() override;

    void setContext(TimelineContext context); // rebuilds every row's layout
    const TimelineContext& context() const { return m_context; }

    void setRows(const QList<TimelineRow>& rows); // replaces all; the view goes to the bottom
    void prependRows(const QList<TimelineRow>& rows);
    void appendRows(const QList<TimelineRow>& rows);
    // Rows inserted before the row now at `index` (e.g. the divider moving down after a deletion).
    void insertRows(int index, const QList<TimelineRow>& rows);
    void updateRow(const TimelineRow& row); // the row with the same key
    void removeRow(const QString& key);

    int rowCount() const { return int(m_entries.size()); }
    const TimelineRow& rowAt(int index) const { return m_entries[size_t(index)].row; }
    int indexOf(const QString& key) const {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? -1 : int(*it - m_firstSlot);
    }
    // The row's layout, built on demand (it may be dropped again once the row is far away).
    RowLayout* layoutAt(int index) const;
    int builtLayoutCount() const { return int(m_built.size()); }
    // The row's rectangle in viewport coordinates (its current or estimated height).
    QRect rowRect(int index) const;
    bool isRowVisible(const QString& key) const;
    // The row's rectangle cut at the viewport's top, so that its action bar stays in view.
    QRect barRect(int index) const;
    bool isAtBottom() const { return m_atBottom; }

    static constexpr int nearTopDistance = 80;

    void scrollToBottom();
    void scrollToRow(const QString& key); // centres the row
    // Centres the row by scrolling there over a moment (from far away, the last two screens of
    // the way); `rowReached` follows, also when the user's own scrolling cuts it short.
    void scrollToRowAnimated(const QString& key);
    // Goes to the oldest row and keeps going there as older pages arrive (nearTop asks for
    // them) until the user moves elsewhere; `moveCurrentRow` also puts the keyboard there.
    void scrollToOldest(bool moveCurrentRow);
    bool isFollowingTop() const { return m_followTop; }
    // The keys that move the view from another widget that keeps the focus (the composer):
    // Page Up/Down, Ctrl+Home/End. True when the key was taken.
    bool scrollByKey(const QKeyEvent& event);
    int currentRow() const { return indexOf(m_focusKey); }
    void setCurrentRow(int index);

    // What lies under a viewport point; TimelineHit::row is the row index.
    TimelineHit hitAt(const QPoint& point);
    // Carries out what a click on `hit` does (also used by the keyboard menu).
    void activate(const TimelineHit& hit);
    bool isReactionsOpen(const QString& key) const { return m_reactionsOpen.contains(key); }
    bool isSelected(const QString& key) const { return m_selected.contains(key); }
    QString selectedText() const;
    // Selects all text of the row (Ctrl+A on the current row).
    void selectRowText(int index);
    QString hoveredKey() const { return m_hoverKey; }
    // Opens the row's menu (the action bar's labels and the row's contents) under the row.
    void showRowMenu(int index) { openRowMenu(index, QPoint()); }
    // The control of the current row that the keyboard is on (Right/Left inside the row);
    // kind None while it is on the row itself.
    const TimelineHit& focusedControl() const { return m_control; }
    // Puts the keyboard on the current row's control `index` (-1: the row itself).
    void focusControl(int index);
    // Saves an attachment control's file (its second action).
    void downloadAttachment(const TimelineHit& hit);

Q_SIGNALS:
    void react(qint64 messageId, const QString& emoji);
    void togglePin(qint64 messageId);
    void edit(qint64 messageId);
    void deleteMessage(qint64 messageId);
    void quote(qint64 messageId);
    void retryOutgoing(qint64 localId);   // a message the server refused, sent again
    void discardOutgoing(qint64 localId); // a message of the outbox given up
    void vote(qint64 messageId, int optionIndex);
    void openAttachment(qint64 messageId, const velmio::MessageAttachment& attachment,
                        const QString& kind, const QUrl& address);
    void deleteAttachment(qint64 messageId, qint64 attachmentId);
    void downloadAttachmentRequested(qint64 messageId, const velmio::MessageAttachment& attachment,
                                     const QUrl& address);
    void openLink(const QUrl& url);
    void emojiPickerRequested(qint64 messageId); // the strip's add button
    void nearTop();                              // within 80 pixels of the oldest row
    void currentRowChanged(int index);
    void rowReached(const QString& key); // an animated scroll ended

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Entry {
        TimelineRow row;
        std::unique_ptr<RowLayout> layout; // none while the row is far from the view
    };

    std::unique_ptr<RowLayout> makeLayout(const TimelineRow& row) const;
    void insertEntries(int at, const QList<TimelineRow>& rows);
    void rebuildIndex();
    void noteImages(const QString& key, const RowLayout& layout) const;
    void dropLayouts();
    void dropFarLayouts(qint64 top);
    bool keepsLayout(const QString& key) const;
    void syncLayout();
    qint64 desiredTop() const;
    void applyScrollBar(qint64 top);
    void noteScrolled(qint64 top);
    void releaseFarImages(qint64 top);
    void onImageChanged(const QUrl& url);
    bool showsActionBar(const QString& key) const;
    void openRowMenu(int index, const QPoint& globalPos);
    TextSpot textSpotAt(int index, const QPoint& point) const;
    void confirmAttachmentDeletion(qint64 messageId, const MessageAttachment& attachment);
    void moveCurrent(int index, bool reveal = true);
    void setHover(const QString& key);
    void notifyAccessibleFocus();
    void wireJumpAnimation();
    void stopJump();
    void showTop();
    // Right, Left, Enter, Space and Escape while the keyboard is inside the current row.
    bool handleControlKey(const QKeyEvent& event);
    void paintControlFocus(QPainter& painter);
    // Moves made by keys or by the program bring no scroll event: ask as the wheel would.
    void requestOlderIfNearTop();

    TimelineContext m_context;
    mutable std::deque<Entry> m_entries; // layouts are a cache, built from const accessors
    mutable QSet<QString> m_built;       // rows that hold a layout now
    RowOffsets m_offsets;
    RowTransitions m_transitions;
    QVariantAnimation m_jump; // the scroll bar's value on the way to m_jumpKey
    QString m_jumpKey;
    QHash<QString, qint64> m_index; // key → slot; a row's index is its slot − m_firstSlot
    qint64 m_firstSlot = 0;
    QMetaObject::Connection m_imageReady;
    QMetaObject::Connection m_imageFailed;

    QString m_anchorKey; // the row at the viewport's top, and how far into it the top lies
    qint64 m_anchorOffset = 0;
    bool m_atBottom = true;
    bool m_followTop = false; // Home: stay on the oldest row while older pages load
    bool m_applying = false;
    int m_lastWidth = -1;

    QString m_hoverKey;
    QString m_focusKey;
    TimelineHit m_control; // the current row's control the keyboard is on
    QSet<QString> m_selected;
    QSet<QString> m_reactionsOpen;
    QSet<QString> m_withImages;                    // rows whose pictures were asked for
    mutable QMultiHash<QUrl, QString> m_imageRows; // picture → rows that show it (may be stale)

    QString m_selectionKey; // text selection inside one row, across its texts
    TextSpot m_selectionAnchor;
    TextSpot m_selectionPosition;
    bool m_selecting = false;
    bool m_dragged = false; // the pointer moved past the drag distance since the press
    QPoint m_pressPoint;
    TimelineHit m_pressHit;
};

} // namespace velmio
