#pragma once

#include <QObject>

namespace velmio::host {

// Start-up measurement for the benchmarks: when the widget with the given object
// name has painted (and, if it has the property "benchReady", once that is true),
// prints "first-paint-ns=<monotonic clock> rss-kb=<resident set>" on stdout and
// ends the program.
class FirstPaintProbe : public QObject {
    Q_OBJECT
public:
    FirstPaintProbe(QString objectName, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    QString m_objectName;
    bool m_reported = false;
};

} // namespace velmio::host
