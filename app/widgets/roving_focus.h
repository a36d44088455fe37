#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace velmio {

// Makes a list of rows one Tab stop: Tab enters the list at the row the keyboard left last in
// it and leaves it from any row; Up/Down (and Left/Right), Home and End move inside, and typing
// the start of a row's spoken name goes to the next row that has it. Keys with Ctrl or Alt,
// Enter and Space stay with the row. The rows keep their focus policy and their places in the
// tab order, so before the keyboard has been in the list Tab enters at its first row.
class RovingFocus : public QObject {
    Q_OBJECT
public:
    explicit RovingFocus(QObject* parent = nullptr);

    // The list's rows in order; called again whenever they are made anew.
    void setRows(const QList<QWidget*>& rows);
    QWidget* tabStop() const { return m_stop; }
    const QList<QPointer<QWidget>>& rows() const { return m_rows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(int from, const QKeyEvent& event);
    void moveTo(int index);
    void setStop(QWidget* row);
    // Tab or Shift+Tab from inside: the first focusable widget past the list's end or start.
    void leave(bool forward);
    int typeAhead(int from, const QString& typed);

    QList<QPointer<QWidget>> m_rows;
    QPointer<QWidget> m_stop; // the row the keyboard left last
    QString m_stopName;       // its object name, to find it again among rows made anew
    QString m_typed;
    QElapsedTimer m_typedAt;
};

} // namespace velmio
