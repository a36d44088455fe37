#pragma once

#include <QObject>

class QWidget;

namespace velmio::host {

// Start-up measurement for the benchmarks: waits for the first paint of the widget with the
// given object name (and, if it has the property "benchReady", for one once that is true),
// then hands the widget to `firstPainted` from the event loop, after that paint is done.
class FirstPaintWatcher : public QObject {
    Q_OBJECT
public:
    explicit FirstPaintWatcher(QString objectName, QObject* parent = nullptr);

protected:
    virtual void firstPainted(QWidget* widget) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_objectName;
    bool m_seen = false;
};

} // namespace velmio::host
