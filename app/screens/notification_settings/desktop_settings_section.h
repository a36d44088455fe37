#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;

namespace velmio {

class ProviderContainer;

// The settings of this computer alone, kept beside the program rather than on the server:
// the composer's send key and the start at login (hidden in the tray).
class DesktopSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSettingsSection(ProviderContainer& container, QWidget* parent = nullptr);

    QComboBox* sendKeyChoice() const { return m_sendKey; }
    QCheckBox* startAtLoginSwitch() const { return m_startAtLogin; }

private:
    QComboBox* m_sendKey = nullptr;
    QCheckBox* m_startAtLogin = nullptr;
};

} // namespace velmio
