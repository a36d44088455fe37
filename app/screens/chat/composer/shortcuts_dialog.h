#pragma once

#include "services/preferences/send_key_setting.h"

#include <QDialog>

namespace velmio {

// The composer's keyboard shortcuts and slash commands, in a monospace list.
class ShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShortcutsDialog(QWidget* parent = nullptr, SendKey sendKey = SendKey::Enter);

    static QStringList lines(SendKey sendKey = SendKey::Enter);
};

} // namespace velmio
