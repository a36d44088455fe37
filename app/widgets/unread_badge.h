#pragma once

#include <QLabel>

namespace velmio {

// A red pill with an unread count; "99+" from 100 on.
class UnreadBadge : public QLabel {
    Q_OBJECT
public:
    explicit UnreadBadge(qint64 count, QWidget* parent = nullptr);
    static QString textFor(qint64 count);
};

} // namespace velmio
