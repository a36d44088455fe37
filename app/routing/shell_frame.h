#pragma once

#include <QWidget>

namespace velmio {

// A frame around the screens behind sign-in; it keeps itself while its page changes.
class ShellFrame : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Takes ownership of the page and drops the previous one.
    virtual void setPage(QWidget* page) = 0;
};

} // namespace velmio
