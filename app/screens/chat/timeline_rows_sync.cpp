/*
 * Reconciles a TimelineView with a freshly built row list instead of resetting it. apply() first
 * drops shown rows whose keys are gone. It then walks the fresh list in order, gathering unseen
 * rows and inserting each run just before the next row already shown. A kept row is laid out again
 * only when its signature string changed. m_shown maps each key to the signature last pushed to
 * the view and has to stay in step with the view's rows.
 */
#include "screens/chat/timeline_rows_sync.h"

#include "screens/chat/timeline/timeline_view.h"

#include <QSet>

namespace velmio {

TimelineRowsSync::TimelineRowsSync(Revision revision)
    : m_revision(std::move(revision)) {}

QString TimelineRowsSync::signatureOf(const TimelineRow& row) const {
    const auto& p = row.permissions;
    const QString delivery =
        row.outgoing ? QStringLiteral("/o") + row.outgoing->error.value_or(QString()) : QString();
    // The signature joins the revision (0 without a callback), four permission flags, read count,
    // highlight and, for outgoing rows, "/o" plus any error text; e.g. revision 3, mine and
    // editable only, read by 2, not highlighted: "3/1100/2/0".
    return QStringLiteral("%1/%2%3%4%5/%6/%7%8")
        .arg(m_revision ? m_revision(row.messageId) : 0)
        .arg(int(p.mine))
        .arg(int(p.canEdit))
        .arg(int(p.canDelete))
        .arg(int(p.canDeleteAttachments))
        .arg(row.readCount)
        .arg(int(row.highlighted))
        .arg(delivery);
}

void TimelineRowsSync::apply(TimelineView& view, const QList<TimelineRow>& fresh) {
    // An empty view or empty record leaves nothing to diff against, so the whole list is set and
    // recorded.
    if (view.rowCount() == 0 || m_shown.isEmpty()) {
        m_shown.clear();
        for (const auto& row : fresh)
            m_shown.insert(row.key(), signatureOf(row));
        view.setRows(fresh);
        return;
    }
    QSet<QString> freshKeys;
    for (const auto& row : fresh)
        freshKeys.insert(row.key());
    // Walking backwards keeps the indices not yet visited valid as rows are removed.
    for (int i = view.rowCount() - 1; i >= 0; --i) {
        const QString key = view.rowAt(i).key();
        if (!freshKeys.contains(key)) {
            view.removeRow(key);
            m_shown.remove(key);
        }
    }
    // Walk the fresh list: runs of new rows go in before the next shown row (or at the end).
    QList<TimelineRow> pending;
    auto flushBefore = [&](int index) {
        if (pending.isEmpty())
            return;
        if (index == 0)
            view.prependRows(pending);
        else if (index >= view.rowCount())
            view.appendRows(pending);
        else
            view.insertRows(index, pending);
        pending.clear();
    };
    for (const auto& row : fresh) {
        const QString key = row.key();
        const QString signature = signatureOf(row);
        const int shown = view.indexOf(key);
        if (shown < 0) {
            pending.append(row);
            m_shown.insert(key, signature);
            continue;
        }
        // A shown row closes the pending run, which goes in at that row's index, so the run lands
        // just above it.
        flushBefore(shown);
        if (m_shown.value(key) != signature) {
            view.updateRow(row);
            m_shown.insert(key, signature);
        }
    }
    // Rows after the last shown one are appended.
    flushBefore(view.rowCount());
}

} // namespace velmio
