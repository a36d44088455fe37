/*
 * Keeps a single tab stop among a list of rows by filtering their focus and key events. setRows
 * installs the filter and finds the stop again by object name. On focus-in, a Tab arrival is
 * redirected to the remembered stop; any other arrival makes the focused row the stop. handleKey
 * turns arrows, Home, End, Tab and typed letters into moves through moveTo, or into exits through
 * leave. setStop always updates the stop and its name together.
 */
#include "widgets/roving_focus.h"

#include <QKeyEvent>
#include <QWidget>

namespace velmio {

namespace {

// Letters typed closer together than this make one prefix.
constexpr qint64 typeAheadPauseMs = 1000;

} // namespace

RovingFocus::RovingFocus(QObject* parent)
    : QObject(parent) {}

void RovingFocus::setRows(const QList<QWidget*>& rows) {
    // Rows are held as QPointer, so a deleted row reads as null. moveTo and typeAhead skip null
    // rows, and leave returns on a null edge.
    m_rows.clear();
    for (QWidget* row : rows) {
        row->installEventFilter(this);
        m_rows.append(row);
        // A row that already has focus becomes the stop at once.
        if (row->hasFocus())
            setStop(row);
    }
    // Rows made anew: the one standing for the row left last (same object name) takes its place.
    if (!rows.contains(m_stop.data())) {
        m_stop = nullptr;
        for (QWidget* row : rows) {
            if (!m_stopName.isEmpty() && row->objectName() == m_stopName)
                m_stop = row;
        }
    }
}

void RovingFocus::setStop(QWidget* row) {
    m_stop = row;
    m_stopName = row ? row->objectName() : QString();
}

bool RovingFocus::eventFilter(QObject* watched, QEvent* event) {
    // Events from objects that are not rows pass through untouched.
    const int index = m_rows.indexOf(qobject_cast<QWidget*>(watched));
    if (index < 0)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Tab from outside lands on the row left last; any other way in makes this row it.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && m_stop &&
            m_stop != watched && m_stop->isVisible())
            m_stop->setFocus(reason);
        else
            setStop(m_rows.at(index));
    }
    // Only keys that handleKey consumes are stopped. All other keys reach the row.
    if (event->type() == QEvent::KeyPress && handleKey(index, *static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

void RovingFocus::leave(bool forward) {
    QWidget* edge = forward ? m_rows.last() : m_rows.first();
    if (!edge)
        return;
    // Walks the focus chain outward from the edge row to the first focusable, visible, enabled
    // widget outside the list in the same window. If the chain ends or wraps back to the edge,
    // focus stays where it is.
    for (QWidget* next = edge;;) {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (!next || next == edge)
            return;
        const bool inList = m_rows.contains(next);
        if (!inList && (next->focusPolicy() & Qt::TabFocus) && next->isVisible() &&
            next->isEnabled() && next->window() == edge->window()) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool RovingFocus::handleKey(int from, const QKeyEvent& event) {
    // Combinations with Ctrl, Alt or Meta are left to the row. Shift is not excluded here.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        setStop(m_rows.at(from));
        // Shift+Tab usually arrives as Key_Backtab, and a Tab with Shift held also counts as
        // backward, so both leave backward.
        leave(event.key() == Qt::Key_Tab && !(event.modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Left:
        // moveTo clamps the index, so Up on the first row stays there instead of wrapping.
        moveTo(from - 1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Right:
        moveTo(from + 1);
        return true;
    case Qt::Key_Home:
        moveTo(0);
        return true;
    case Qt::Key_End:
        moveTo(int(m_rows.size()) - 1);
        return true;
    default:
        break;
    }
    const QString text = event.text();
    // Space and non-printable text fall through, so Space still reaches the row.
    if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace())
        return false;
    // A pause of more than a second starts a new prefix. For example, "a" then "b" within a second
    // searches "ab", while "b" after a pause searches "b" alone.
    if (!m_typedAt.isValid() || m_typedAt.elapsed() > typeAheadPauseMs)
        m_typed.clear();
    m_typedAt.start();
    m_typed += text;
    const int found = typeAhead(from, m_typed);
    if (found >= 0)
        moveTo(found);
    // A printable character is consumed even when no row matches.
    return true;
}

int RovingFocus::typeAhead(int from, const QString& typed) {
    // A first letter looks past the current row (pressing it again cycles); a longer prefix
    // may stay on it.
    const int count = int(m_rows.size());
    // For example, with four rows and focus on row 2, a single letter tries rows 3, 0, 1, then 2.
    // A longer prefix starts at row 2 itself. With no rows the loop never runs, so the modulo is
    // never taken by zero.
    const int start = typed.size() == 1 ? from + 1 : from;
    for (int step = 0; step < count; ++step) {
        const int i = (start + step) % count;
        const QWidget* row = m_rows.at(i);
        // Matches the start of the accessible name, ignoring case, and skips hidden or deleted
        // rows.
        if (row && row->isVisible() && row->accessibleName().startsWith(typed, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

void RovingFocus::moveTo(int index) {
    if (m_rows.isEmpty())
        return;
    index = qBound(0, index, int(m_rows.size()) - 1);
    QWidget* row = m_rows.at(index);
    if (!row)
        return;
    setStop(row);
    // OtherFocusReason makes the FocusIn filter treat this row as the stop instead of redirecting
    // to an older one.
    row->setFocus(Qt::OtherFocusReason);
}

} // namespace velmio
