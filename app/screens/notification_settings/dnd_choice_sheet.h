#pragma once

#include <QDateTime>
#include <QDialog>

#include <optional>

namespace velmio {

// "おやすみモード": how long push messages stay quiet. Each row closes the sheet with its
// minutes ("明日まで" counted to the next 08:00 at the moment it is chosen; "OFF にする" is 0);
// dismissing it chooses nothing.
class DndChoiceSheet : public QDialog {
    Q_OBJECT
public:
    struct Choice {
        QString label;
        int minutes; // -1: until the next morning
    };
    static const QList<Choice>& choices();
    // The minutes a choice sends when taken at `now`.
    static int minutesOf(const Choice& choice, const QDateTime& now);

    explicit DndChoiceSheet(QWidget* parent = nullptr);

    std::optional<int> chosenMinutes() const { return m_minutes; }
    void choose(int index);

private:
    std::optional<int> m_minutes;
};

} // namespace velmio
