#pragma once

#include <QLabel>

namespace velmio {

// A one-line label that cuts its text with an ellipsis instead of growing. Eliding shapes the
// whole text, so it is done only once the label is shown, and once per width.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    QString m_fullText;
    int m_elidedWidth = -1; // the width the shown text was cut for; -1 when not cut yet
};

} // namespace velmio
