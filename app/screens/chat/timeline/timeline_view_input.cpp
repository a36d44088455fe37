// The timeline's pointer and keyboard handling: hit-testing, activation, selection, the menu.
#include "screens/chat/timeline/timeline_view.h"

#include "screens/chat/timeline/action_bar_layout.h"
#include "screens/chat/timeline/attachment_kind.h"
#include "screens/chat/timeline/message_row_layout.h"
#include "screens/chat/timeline/row_action_menu.h"
#include "screens/chat/timeline/row_controls.h"
#include "screens/chat/timeline/timeline_accessible.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

namespace velmio {

TimelineHit TimelineView::hitAt(const QPoint& point) {
    if (m_entries.empty())
        return {};
    const qint64 top = verticalScrollBar()->value();
    const int first = m_offsets.indexAt(top);
    const int last = m_offsets.indexAt(top + viewport()->height());
    // Going from the lowest row in view upward, the first action bar that reports a hit wins,
    // before any row content is tested.
    for (int i = last; i >= first; --i) { // action bars lie over the rows
        if (!showsActionBar(rowAt(i).key()))
            continue;
        TimelineHit hit =
            ActionBarLayout(rowAt(i), m_reactionsOpen.contains(rowAt(i).key()), barRect(i))
                .hitTest(point);
        if (hit.kind != TimelineHit::Kind::None) {
            hit.row = i;
            return hit;
        }
    }
    // The point's y is turned into a content coordinate before the lookup: with the bar at 1200
    // and the point at y 40, the row holding content y 1240 is taken.
    const int index = m_offsets.indexAt(top + point.y());
    const QRect rect = rowRect(index);
    // Below the last row, when the rows are shorter than the viewport, the row found does not
    // contain the point and no hit is returned.
    if (!rect.contains(point))
        return {};
    // The layout is built on demand if it was dropped; it gets row-local coordinates and the row's
    // width, so it wraps the same way as when it was painted.
    TimelineHit hit = layoutAt(index)->hitTest(point - rect.topLeft(), rect.width());
    hit.row = index;
    return hit;
}

// Turns a hit into its effect, either by changing the view's own selection and strip state or by
// emitting a signal, and repaints at the end. A hit whose row no longer exists, such as one kept
// by an open menu, is ignored.
void TimelineView::activate(const TimelineHit& hit) {
    if (hit.row < 0 || hit.row >= rowCount())
        return;
    const TimelineRow row = rowAt(hit.row); // a copy: a receiver may change the rows
    const QString key = row.key();
    const qint64 id = row.messageId;
    using Kind = TimelineHit::Kind;
    switch (hit.kind) {
    case Kind::Row:
    case Kind::BodyText:
        // Row and BodyText toggle the row's selection. Deselecting also closes its reaction strip,
        // and only message rows can become selected.
        if (m_selected.contains(key)) {
            m_selected.remove(key);
            m_reactionsOpen.remove(key);
        } else if (row.kind == TimelineRow::Kind::Message) {
            m_selected.insert(key);
        }
        break;
    case Kind::Link:
        // The link is emitted only when openableLink yields a URL for it.
        if (const auto url = openableLink(hit.href))
            Q_EMIT openLink(*url);
        break;
    case Kind::Chip:
        // The hit's index is checked against the row's current lists before use, here and for
        // attachments and previews below.
        if (row.message && hit.index < row.message->reactionSummary.size())
            Q_EMIT react(id, row.message->reactionSummary.at(hit.index).emoji);
        break;
    case Kind::PollOption:
        Q_EMIT vote(id, hit.index);
        break;
    case Kind::Attachment:
        if (row.message && hit.index < row.message->attachments.size()) {
            const MessageAttachment attachment = row.message->attachments.at(hit.index);
            // The address stays an empty QUrl when the context has no attachmentUrl function.
            Q_EMIT openAttachment(id, attachment, attachmentKindName(attachmentKind(attachment)),
                                  m_context.attachmentUrl ? m_context.attachmentUrl(attachment.id)
                                                          : QUrl());
        }
        break;
    case Kind::AttachmentDelete:
        // Deletion is not emitted directly: it waits for the user to confirm.
        if (row.permissions.canDeleteAttachments && row.message &&
            hit.index < row.message->attachments.size())
            confirmAttachmentDeletion(id, row.message->attachments.at(hit.index));
        break;
    case Kind::Preview:
        if (row.message && hit.index < row.message->linkPreviews.size()) {
            if (const auto url = openableLink(row.message->linkPreviews.at(hit.index).url))
                Q_EMIT openLink(*url);
        }
        break;
    case Kind::Action:
        // For action hits, the index holds the ActionBarLayout action.
        switch (ActionBarLayout::Action(hit.index)) {
        case ActionBarLayout::Action::React:
            // This toggles the strip: remove reports whether the key was there, and only a strip
            // that was closed gets opened.
            if (!m_reactionsOpen.remove(key))
                m_reactionsOpen.insert(key);
            break;
        case ActionBarLayout::Action::Quote:
            Q_EMIT quote(id);
            break;
        case ActionBarLayout::Action::Pin:
            Q_EMIT togglePin(id);
            break;
        case ActionBarLayout::Action::Edit:
            // The row's permissions are checked again here, so a hit that reaches this point from
            // a menu or the keyboard still needs them.
            if (row.permissions.canEdit && row.permissions.mine)
                Q_EMIT edit(id);
            break;
        case ActionBarLayout::Action::Delete:
            if (row.permissions.canDelete)
                Q_EMIT deleteMessage(id);
            break;
        case ActionBarLayout::Action::Retry:
            if (row.outgoing)
                Q_EMIT retryOutgoing(row.outgoing->localId);
            break;
        case ActionBarLayout::Action::Discard:
            if (row.outgoing)
                Q_EMIT discardOutgoing(row.outgoing->localId);
            break;
        }
        break;
    case Kind::QuickReaction:
        // A quick reaction closes the strip before the reaction is emitted, whether or not the
        // index turns out to be valid.
        m_reactionsOpen.remove(key);
        if (hit.index >= 0 && hit.index < quickReactions().size())
            Q_EMIT react(id, quickReactions().at(hit.index));
        break;
    case Kind::AddReaction:
        m_reactionsOpen.remove(key);
        Q_EMIT emojiPickerRequested(id);
        break;
    case Kind::Status:
    case Kind::None:
        break;
    }
    // Repaints in every case, since selection, strips and cursor state may have changed.
    viewport()->update();
}

void TimelineView::confirmAttachmentDeletion(qint64 messageId,
                                             const MessageAttachment& attachment) {
    // The question is the title; the body says which file.
    auto* dialog =
        new ConfirmDialog(this, QStringLiteral("添付を削除しますか?"), {}, QStringLiteral("削除"),
                          QStringLiteral("「") + attachment.originalName +
                              QStringLiteral("」を削除します。 この操作は元に戻せません。"));
    // The dialog frees itself when closed. It is shown with open(), so this call returns at once,
    // and only acceptance emits the deletion.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only the id is copied into the lambda, because the attachment reference lives no longer than
    // this call.
    const qint64 attachmentId = attachment.id;
    connect(dialog, &QDialog::accepted, this,
            [this, messageId, attachmentId] { Q_EMIT deleteAttachment(messageId, attachmentId); });
    dialog->open();
}

void TimelineView::setHover(const QString& key) {
    // The same key is a no-op, so pointer moves inside one row do not repaint.
    if (key == m_hoverKey)
        return;
    // Leaving a row closes its strip unless the row is selected.
    if (!m_hoverKey.isEmpty() && !m_selected.contains(m_hoverKey))
        m_reactionsOpen.remove(m_hoverKey);
    m_hoverKey = key;
    viewport()->update();
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // The hit test runs on every move. It drives the drag selection, the hover and the cursor.
    const TimelineHit hit = hitAt(point);
    // A pointer that trembles on a link or a chip still taps it: selecting starts past the
    // platform's drag distance.
    if (m_selecting && !m_dragged)
        m_dragged = (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance();
    if (m_selecting && m_dragged) {
        // The selection follows only points inside the selection row's text. Elsewhere the spot is
        // invalid and the last position stays.
        const TextSpot spot = textSpotAt(indexOf(m_selectionKey), point);
        if (spot.isValid()) {
            m_selectionPosition = spot;
            viewport()->update();
        }
    }
    // The row under the pointer; the bar floating over the next row still belongs to its own.
    setHover(hit.row >= 0 ? rowAt(hit.row).key() : QString());
    using Kind = TimelineHit::Kind;
    // Every control gets the pointing hand, text gets the I-beam, and the row's background or
    // empty space gets the arrow.
    const bool pointing =
        hit.kind != Kind::None && hit.kind != Kind::Row && hit.kind != Kind::BodyText;
    viewport()->setCursor(pointing                     ? Qt::PointingHandCursor
                          : hit.kind == Kind::BodyText ? Qt::IBeamCursor
                                                       : Qt::ArrowCursor);
}

void TimelineView::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the base class unchanged. The context menu comes through
    // contextMenuEvent.
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A press means the user chose a place, which ends staying on the oldest row.
    m_followTop = false;
    m_pressPoint = event->position().toPoint();
    m_dragged = false;
    // The press's hit is kept so that the release can tell a tap from a press that ended
    // elsewhere.
    m_pressHit = hitAt(m_pressPoint);
    // The keyboard moves to the pressed row without scrolling, so a click never moves the view.
    if (m_pressHit.row >= 0)
        moveCurrent(m_pressHit.row, false);
    // Each press drops the previous selection. A new one starts below only on text outside the
    // action bar's buttons and reaction strip.
    m_selectionKey.clear();
    // Any press in a row's text may start a drag selection; a press that does not move stays a
    // tap on what lies under it.
    const TextSpot spot = textSpotAt(m_pressHit.row, event->position().toPoint());
    if (spot.isValid() && m_pressHit.kind != TimelineHit::Kind::Action &&
        m_pressHit.kind != TimelineHit::Kind::QuickReaction &&
        m_pressHit.kind != TimelineHit::Kind::AddReaction) {
        m_selectionKey = rowAt(m_pressHit.row).key();
        m_selectionAnchor = m_selectionPosition = spot;
        m_selecting = true;
    }
    viewport()->update();
}

TextSpot TimelineView::textSpotAt(int index, const QPoint& point) const {
    // Returns an invalid spot for a missing row, for example index -1 when the press missed every
    // row or the selection row was removed.
    if (index < 0 || index >= rowCount())
        return {};
    const QRect rect = rowRect(index);
    return layoutAt(index)->textSpotAt(point - rect.topLeft(), rect.width());
}

void TimelineView::selectRowText(int index) {
    if (index < 0 || index >= rowCount())
        return;
    // A row with no text gives an invalid end and leaves the current selection as it was.
    const TextSpot end = layoutAt(index)->textEnd();
    if (!end.isValid())
        return;
    m_selectionKey = rowAt(index).key();
    m_selectionAnchor = TextSpot{0, 0};
    m_selectionPosition = end;
    viewport()->update();
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event) {
    // Other buttons are ignored; press handling already passed them on.
    if (event->button() != Qt::LeftButton)
        return;
    const bool selecting = m_selecting;
    m_selecting = false;
    // A drag that ends where it started, with an empty selection, still counts as a tap.
    if (selecting && m_selectionAnchor != m_selectionPosition)
        return; // a drag selected text: not a tap
    const TimelineHit hit = hitAt(event->position().toPoint());
    // A tap activates only when the release lands on the same row, kind and index as the press.
    // Pressing chip 2 and releasing on chip 3 does nothing.
    if (hit.row == m_pressHit.row && hit.kind == m_pressHit.kind && hit.index == m_pressHit.index)
        activate(hit);
}

void TimelineView::leaveEvent(QEvent* event) {
    setHover(QString());
    QAbstractScrollArea::leaveEvent(event);
}

bool TimelineView::viewportEvent(QEvent* event) {
    // The user's own scrolling takes over from a jump under way.
    if (event->type() == QEvent::Wheel || event->type() == QEvent::MouseButtonPress)
        stopJump();
    if (event->type() == QEvent::Leave)
        setHover(QString());
    // Tooltips come only from action buttons and links. Returning true keeps the base class from
    // showing a tip of its own, and an empty tip hides one already shown.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const TimelineHit hit = hitAt(help->pos());
        QString tip;
        if (hit.kind == TimelineHit::Kind::Action && hit.row >= 0) {
            const auto& row = rowAt(hit.row);
            // The label depends on the pin state, so the Pin button names the action it would
            // take.
            tip = ActionBarLayout::label(ActionBarLayout::Action(hit.index),
                                         row.message && row.message->isPinned());
        } else if (hit.kind == TimelineHit::Kind::Link) {
            tip = hit.href;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

QString TimelineView::selectedText() const {
    const int index = indexOf(m_selectionKey);
    // Empty when the selection's row has gone (its index is -1) or the selection has no extent.
    if (index < 0 || m_selectionAnchor == m_selectionPosition)
        return {};
    return layoutAt(index)->textBetween(m_selectionAnchor, m_selectionPosition);
}

void TimelineView::setCurrentRow(int index) {
    // The public path always reveals the row, unlike presses and menus.
    moveCurrent(index);
}

void TimelineView::moveCurrent(int index, bool reveal) {
    if (m_entries.empty())
        return;
    // Clamping keeps edge moves in range: Up on the first row gives -1, which becomes 0. An
    // unchanged key then returns without a signal.
    index = qBound(0, index, rowCount() - 1);
    const QString key = rowAt(index).key();
    if (key == m_focusKey)
        return;
    m_focusKey = key;
    // A new current row starts with the keyboard on the row itself.
    m_control = {};
    const QRect rect = rowRect(index);
    // Only a row that reaches past the viewport's top or bottom is revealed.
    if (reveal && (rect.top() < 0 || rect.bottom() > viewport()->height())) {
        // Bring the row into view: at the top when going up, at the bottom when going down.
        const int height = layoutAt(index)->height(viewport()->width());
        m_offsets.setHeight(index, height);
        // Revealing the last row puts the view back in bottom-following mode.
        m_atBottom = index == rowCount() - 1;
        m_anchorKey = key;
        // Going up, offset 0 puts the row's top at the viewport's top. Going down, the offset is
        // negative so the row's bottom meets the viewport's bottom: a 100 px row in a 600 px view
        // gives -500. A row taller than the view gets 0 and shows its top.
        m_anchorOffset = rect.top() < 0 ? 0 : qMin(0, height - viewport()->height());
        // The scroll bar is set from the new anchor before the scroll is noted, so noteScrolled
        // reads the new value.
        syncLayout();
        noteScrolled(verticalScrollBar()->value());
    }
    viewport()->update();
    Q_EMIT currentRowChanged(index);
    notifyAccessibleFocus();
}

void TimelineView::notifyAccessibleFocus() {
    // The index may be -1 when no row is current.
    TimelineAccessible::currentRowChanged(this, currentRow());
}

void TimelineView::focusControl(int index) {
    const int row = currentRow();
    const QList<RowControl> controls = rowControls(*this, row);
    // An index out of range, including -1, puts the keyboard back on the row itself and announces
    // the row instead of a control.
    if (row < 0 || index < 0 || index >= controls.size()) {
        m_control = {};
        viewport()->update();
        notifyAccessibleFocus();
        return;
    }
    m_control = controls.at(index).hit;
    viewport()->update();
    // The accessible focus event is built only while assistive technology is active. The control
    // is looked up as child `index` of row child `row`.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* rowInterface = list ? list->child(row) : nullptr;
    if (QAccessibleInterface* control = rowInterface ? rowInterface->child(index) : nullptr) {
        QAccessibleEvent event(control, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void TimelineView::downloadAttachment(const TimelineHit& hit) {
    // Only attachment hits with a row and attachment index still in range are handled. The address
    // stays empty without attachmentUrl.
    if (hit.kind != TimelineHit::Kind::Attachment || hit.row < 0 || hit.row >= rowCount())
        return;
    const TimelineRow& row = rowAt(hit.row);
    if (!row.message || hit.index < 0 || hit.index >= row.message->attachments.size())
        return;
    const MessageAttachment attachment = row.message->attachments.at(hit.index);
    Q_EMIT downloadAttachmentRequested(
        row.messageId, attachment,
        m_context.attachmentUrl ? m_context.attachmentUrl(attachment.id) : QUrl());
}

bool TimelineView::handleControlKey(const QKeyEvent& event) {
    const int row = currentRow();
    // Only unmodified keys are taken. The keypad modifier is ignored so that keypad Enter works
    // like Return.
    if (row < 0 || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const QList<RowControl> controls = rowControls(*this, row);
    // at is -1 while the keyboard is on the row itself. Right from there goes to control 0, and
    // Left from control 0 goes back to the row.
    const int at = indexOfControl(controls, m_control);
    if (at < 0)
        m_control = {}; // the control is gone (the strip closed, the row changed)
    switch (event.key()) {
    case Qt::Key_Right:
        if (at + 1 < controls.size())
            focusControl(at + 1);
        // Arrows are taken even at either end, so they never fall through to keyPressEvent.
        return true;
    case Qt::Key_Left:
        if (at >= 0)
            focusControl(at - 1);
        return true;
    case Qt::Key_Escape:
        // On the row itself, Escape and Enter return false so keyPressEvent can clear the
        // selection or toggle the row.
        if (at < 0)
            return false;
        focusControl(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (at < 0)
            return false;
        // A control that is not pressable keeps the focus but does nothing.
        if (controls.at(at).pressable)
            activate(controls.at(at).hit);
        // Pressing may change the row's controls (the strip opens or closes): stay on this one
        // while it is there.
        if (indexOfControl(rowControls(*this, row), m_control) < 0)
            focusControl(-1);
        return true;
    default:
        return false;
    }
}

void TimelineView::paintControlFocus(QPainter& painter) {
    // The ring shows only while the view has focus and the focused control still exists in the
    // current row.
    if (!hasFocus() || m_control.kind == TimelineHit::Kind::None)
        return;
    const QList<RowControl> controls = rowControls(*this, currentRow());
    const int at = indexOfControl(controls, m_control);
    if (at < 0)
        return;
    const AppTheme& theme = appTheme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.focusRing, theme.focusRingWidth));
    // The ring is drawn 2 px outside the control with 4 px corners.
    painter.drawRoundedRect(QRectF(controls.at(at).rect).adjusted(-2, -2, 2, 2), 4, 4);
    painter.restore();
}

bool TimelineView::focusNextPrevChild(bool next) {
    m_control = {}; // Tab leaves the row's controls with the view
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TimelineView::keyPressEvent(QKeyEvent* event) {
    if (handleControlKey(*event))
        return;
    // Without a current row the keys start from the last row. With no rows at all, current is -1.
    const int current = currentRow() < 0 ? rowCount() - 1 : currentRow();
    // Steps row by row, using the offsets' heights (estimates for rows not laid out), until one
    // viewport height is covered or an end is reached. In a 600 px view with 250 px rows, the
    // steps add 250, 500 and then 750, moving three rows.
    const auto pageRows = [&](int direction) {
        int index = current;
        int travelled = 0;
        while (index + direction >= 0 && index + direction < rowCount() &&
               travelled < viewport()->height()) {
            index += direction;
            travelled += m_offsets.height(index);
        }
        return index;
    };
    if (event->matches(QKeySequence::SelectAll)) {
        selectRowText(current);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QString text = selectedText();
        // With no selection, Copy takes the current row's whole text.
        if (text.isEmpty() && current >= 0) {
            text = layoutAt(current)->copyText();
        }
        if (!text.isEmpty())
            QGuiApplication::clipboard()->setText(text);
        return;
    }
    // Any key but Home, even one handled nowhere here, ends following the oldest row.
    if (event->key() != Qt::Key_Home)
        m_followTop = false;
    switch (event->key()) {
    case Qt::Key_Up:
        moveCurrent(current - 1);
        // Moves made by keys bring no scroll event, so older pages are asked for here.
        requestOlderIfNearTop();
        return;
    case Qt::Key_Down:
        moveCurrent(current + 1);
        return;
    case Qt::Key_Home: // with or without Ctrl: the room's first message, older pages loading
        scrollToOldest(true);
        return;
    case Qt::Key_End:
        moveCurrent(rowCount() - 1);
        // The current row moves first, then the view is pinned to the bottom so it keeps following
        // new rows.
        scrollToBottom();
        return;
    case Qt::Key_PageUp:
        moveCurrent(pageRows(-1));
        requestOlderIfNearTop();
        return;
    case Qt::Key_PageDown:
        moveCurrent(pageRows(1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current >= 0)
            activate({TimelineHit::Kind::Row, current});
        return;
    case Qt::Key_Escape:
        m_selectionKey.clear();
        // Escape clears the text selection and closes every row's reaction strip, not just the
        // current one's.
        m_reactionsOpen.clear();
        viewport()->update();
        return;
    case Qt::Key_Menu:
        openRowMenu(current, QPoint());
        return;
    case Qt::Key_F10:
        if (event->modifiers() & Qt::ShiftModifier) {
            openRowMenu(current, QPoint());
            return;
        }
        break;
    default:
        break;
    }
    // Keys not handled above go to the base class.
    QAbstractScrollArea::keyPressEvent(event);
}

bool TimelineView::scrollByKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Nothing is taken while the view is hidden or has no rows, so the composer keeps the key.
    if (!isVisible() || m_entries.empty())
        return false;
    QScrollBar* bar = verticalScrollBar();
    // Page keys work the scroll bar directly; unlike the view's own keys, they do not move the
    // current row.
    if (modifiers == Qt::NoModifier && event.key() == Qt::Key_PageUp)
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    else if (modifiers == Qt::NoModifier && event.key() == Qt::Key_PageDown)
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    else if (modifiers == Qt::ControlModifier && event.key() == Qt::Key_Home)
        scrollToOldest(false);
    else if (modifiers == Qt::ControlModifier && event.key() == Qt::Key_End)
        scrollToBottom();
    else
        return false;
    if (event.key() == Qt::Key_PageUp)
        requestOlderIfNearTop(); // already at the top, the bar does not move
    return true;
}

void TimelineView::contextMenuEvent(QContextMenuEvent* event) {
    // For a mouse request, the position is mapped from the widget to the viewport, and the row
    // under it becomes current without scrolling. A miss gives row -1, which opens nothing.
    if (event->reason() == QContextMenuEvent::Mouse) {
        const TimelineHit hit = hitAt(viewport()->mapFrom(this, event->pos()));
        if (hit.row >= 0)
            moveCurrent(hit.row, false);
        openRowMenu(hit.row, event->globalPos());
    } else {
        // A keyboard request uses the current row, and openRowMenu places the menu itself.
        openRowMenu(currentRow(), QPoint());
    }
}

void TimelineView::openRowMenu(int index, const QPoint& globalPos) {
    // Only message rows have a menu.
    if (index < 0 || index >= rowCount() || rowAt(index).kind != TimelineRow::Kind::Message)
        return;
    const QRect rect = rowRect(index);
    // Without a pointer position, the menu opens 56 px right of and 20 px below the row's visible
    // top. The top is clamped to 0 so a row partly scrolled above still gets its menu in view.
    const QPoint at =
        globalPos.isNull()
            ? viewport()->mapToGlobal(QPoint(rect.left() + 56, qMax(0, rect.top()) + 20))
            : globalPos;
    // A selection copies only from its own row's menu; elsewhere the menu copies the whole text.
    const QString selection = m_selectionKey == rowAt(index).key() ? selectedText() : QString();
    // The whole text is read only when there is no selection, and blank text adds no copy entry.
    const QString whole = selection.isEmpty() ? layoutAt(index)->copyText() : QString();
    auto* menu = new RowActionMenu(rowAt(index), layoutAt(index), this);
    if (!selection.isEmpty())
        menu->addCopy(QStringLiteral("コピー"), selection);
    else if (!whole.trimmed().isEmpty())
        menu->addCopy(QStringLiteral("テキストをコピー"), whole);
    // The chosen hit gets the menu's row index, and activate checks that index again in case the
    // rows changed while the menu was open.
    connect(menu, &RowActionMenu::chosen, this, [this, index](TimelineHit hit) {
        hit.row = index;
        activate(hit);
    });
    menu->popup(at);
}

void TimelineView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The keyboard starts from the lowest row in view; focusing never scrolls.
    if (currentRow() < 0 && rowCount() > 0)
        moveCurrent(m_offsets.indexAt(verticalScrollBar()->value() + viewport()->height() - 1),
                    false);
    else
        notifyAccessibleFocus(); // back from a dialog or the viewer: the reader hears the row
    viewport()->update();
}

void TimelineView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // Repaints so the control's focus ring disappears.
    viewport()->update();
}

} // namespace velmio
