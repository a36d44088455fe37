#pragma once

#include "theme/vector_icon.h"
#include "widgets/pressable_row.h"

class QLabel;

namespace velmio {

// A link of the sidebar ("通知設定", "バージョン確認"), highlighted on its route,
// optionally with a red dot.
class SidebarLinkRow : public PressableRow {
    Q_OBJECT
public:
    SidebarLinkRow(VectorIcon icon, const QString& label, QWidget* parent = nullptr);
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // The dot says that there is something new; `meaning` is what a screen reader says for it.
    void setDot(bool visible, const QString& meaning = {});
    bool hasDot() const;

protected:
    void paintRow(QPainter& painter) override;

private:
    void describe();

    QWidget* m_dot = nullptr;
    QString m_dotMeaning;
    bool m_highlighted = false;
};

} // namespace velmio
