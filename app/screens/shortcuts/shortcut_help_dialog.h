#pragma once

#include <QDialog>
#include <QList>

class QAction;

namespace velmio {

// The keyboard shortcuts of the signed-in frame. Each of `actions` is a button that runs
// it (so a screen reader or switch user reaches every shortcut by name); the keys that act
// only inside the composer or the search are listed as text.
class ShortcutHelpDialog : public QDialog {
    Q_OBJECT

public:
    ShortcutHelpDialog(const QList<QAction*>& actions, QWidget* parent);
};

} // namespace velmio
