#pragma once

#include <QWidget>

class QComboBox;

namespace velmio {

class ProviderContainer;

// The settings of this computer alone, kept beside the program rather than on the server:
// the composer's send key.
class DesktopSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSettingsSection(ProviderContainer& container, QWidget* parent = nullptr);

    QComboBox* sendKeyChoice() const { return m_sendKey; }

private:
    QComboBox* m_sendKey = nullptr;
};

} // namespace velmio
