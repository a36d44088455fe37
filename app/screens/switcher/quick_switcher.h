#pragma once

#include "models/room.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QListWidget;

namespace velmio {

// The quick switcher: a field over the tenant's rooms and DMs, best matches first. Enter
// opens the selected one, Escape closes. It only filters the lists it is given.
class QuickSwitcher : public QDialog {
    Q_OBJECT

public:
    QuickSwitcher(QList<Room> rooms, QWidget* parent);

    // The ids the list shows, in order.
    QList<qint64> shownIds() const;

Q_SIGNALS:
    void roomChosen(qint64 roomId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filter(const QString& query);
    void choose();

    QList<Room> m_rooms;
    QLineEdit* m_query;
    QListWidget* m_list;
};

} // namespace velmio
