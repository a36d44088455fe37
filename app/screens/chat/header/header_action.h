#pragma once

#include <QToolButton>

namespace velmio {

// One action of the wide chat header: a small label button, optionally with a count badge
// after its text. Enter and Return press it like Space.
class HeaderAction : public QToolButton {
    Q_OBJECT
public:
    HeaderAction(const QString& label, const QString& objectName, QWidget* parent);

    // Shows the count after the label (members); none hides it.
    void setBadge(std::optional<int> count);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_label;
};

} // namespace velmio
