#pragma once

#include "screens/chat/timeline/timeline_row.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace velmio {

class TimelineView;

// Brings a view's rows to a fresh list built from the model, touching only what changed:
// rows that went are removed, new rows are inserted where they belong (older pages at the
// top, live messages at the bottom), and a row is laid out again only when its signature
// (its message's revision, permissions, read count, highlight) differs from what is shown.
class TimelineRowsSync {
public:
    using Revision = std::function<int(qint64 messageId)>;

    explicit TimelineRowsSync(Revision revision);

    void apply(TimelineView& view, const QList<TimelineRow>& fresh);
    void reset() { m_shown.clear(); }

private:
    QString signatureOf(const TimelineRow& row) const;

    Revision m_revision;
    QHash<QString, QString> m_shown; // row key → signature of the shown row
};

} // namespace velmio
