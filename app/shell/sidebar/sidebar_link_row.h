#pragma once

#include <QWidget>

class QLabel;

namespace velmio {

// A link of the sidebar ("通知設定", "バージョン確認"), highlighted on its route,
// optionally with a red dot.
class SidebarLinkRow : public QWidget {
    Q_OBJECT
public:
    SidebarLinkRow(const QString& icon, const QString& label, QWidget* parent = nullptr);
    void setHighlighted(bool highlighted);
    void setDot(bool visible);
    bool hasDot() const;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_dot;
    bool m_highlighted = false;
};

} // namespace velmio
