#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace velmio {

// Makes a list of rows one Tab stop: Tab enters the list at the row last focused in it (else
// the preferred one, else the first) and leaves it from any row; Up/Down (and Left/Right), Home
// and End move inside, and typing the start of a row's spoken name goes to the next row that
// has it. Keys with Ctrl or Alt, Enter and Space stay with the row. The rows keep their focus
// policy and their places in the tab order.
class RovingFocus : public QObject {
    Q_OBJECT
public:
    explicit RovingFocus(QObject* parent = nullptr);

    // The list's rows in order; called again whenever they are made anew.
    void setRows(const QList<QWidget*>& rows, QWidget* preferred = nullptr);
    QWidget* tabStop() const { return m_stop; }
    const QList<QPointer<QWidget>>& rows() const { return m_rows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(int from, const QKeyEvent& event);
    void moveTo(int index);
    // Tab or Shift+Tab from inside: the first focusable widget past the list's end or start.
    void leave(bool forward);
    int typeAhead(int from, const QString& typed);

    QList<QPointer<QWidget>> m_rows;
    QPointer<QWidget> m_stop;
    QString m_typed;
    QElapsedTimer m_typedAt;
};

} // namespace velmio
