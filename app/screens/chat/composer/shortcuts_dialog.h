#pragma once

#include <QDialog>

namespace velmio {

// The composer's keyboard shortcuts and slash commands, in a monospace list.
class ShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShortcutsDialog(QWidget* parent = nullptr);

    static QStringList lines();
};

} // namespace velmio
