#pragma once

#include <QObject>

namespace velmio::host {

// Start-up measurement for the benchmarks: plays the user's one click on the widget with the
// given object name as soon as it has painted (e.g. the tenant of the tenant choice), so a
// benchmark can time start-up up to the screen behind that choice.
class BenchClicker : public QObject {
    Q_OBJECT
public:
    BenchClicker(QString objectName, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_objectName;
    bool m_clicked = false;
};

} // namespace velmio::host
