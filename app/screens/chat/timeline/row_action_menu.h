#pragma once

#include "screens/chat/timeline/timeline_hit.h"
#include "screens/chat/timeline/timeline_row.h"

#include <QMenu>

namespace velmio {

class RowLayout;

// The keyboard's (and the right button's) way to everything a row offers: the action bar's
// buttons under their labels, the quick reactions, and the row's links, attachments, poll
// options and reaction chips. Deletes itself when closed.
class RowActionMenu : public QMenu {
    Q_OBJECT
public:
    RowActionMenu(const TimelineRow& row, RowLayout* layout, QWidget* parent);

    // Puts a copy entry first: choosing it sets the clipboard to `text`.
    void addCopy(const QString& label, const QString& text);

Q_SIGNALS:
    void chosen(velmio::TimelineHit hit); // `row` is left for the view to fill in

private:
    void addHit(QMenu* menu, const QString& label, TimelineHit hit);
    void addActionBar(const TimelineRow& row);
    void addContents(const TimelineRow& row, RowLayout* layout);
};

} // namespace velmio
