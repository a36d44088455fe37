#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextEdit;

namespace velmio {

// The sign-in address for the user to open by hand when no browser could be started:
// shown whole (wrapped anywhere, as an address has no spaces), selectable by mouse and
// keyboard, with a button that copies it.
class ManualAddressPanel : public QWidget {
    Q_OBJECT
public:
    explicit ManualAddressPanel(QWidget* parent = nullptr);

    void setAddress(const QUrl& address);
    QString address() const;

private:
    void fitHeight();
    void copy();

    QTextEdit* m_view;
    QPushButton* m_copy;
};

} // namespace velmio
