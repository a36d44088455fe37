#pragma once

#include <QLabel>

namespace velmio {

// A red pill with an unread count ("99+" from 100 on): as tall as its text and at
// least as wide as tall, whatever room the layout offers. Screen readers hear the
// count with its meaning ("未読 3 件"), not the bare number.
class UnreadBadge : public QLabel {
    Q_OBJECT
public:
    explicit UnreadBadge(qint64 count, QWidget* parent = nullptr);

    void setCount(qint64 count);
    qint64 count() const { return m_count; }

    static QString textFor(qint64 count);
    static QString spokenText(qint64 count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_count = 0;
};

} // namespace velmio
