#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;

namespace velmio {

class ProviderContainer;
class ThemeService;

// The settings of this computer alone, kept beside the program rather than on the server:
// the theme, the text size, the composer's send key and the start at login (hidden in the
// tray).
class DesktopSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSettingsSection(ProviderContainer& container, QWidget* parent = nullptr);

    QComboBox* sendKeyChoice() const { return m_sendKey; }
    QCheckBox* startAtLoginSwitch() const { return m_startAtLogin; }
    QComboBox* themeChoice() const { return m_theme; }
    QComboBox* zoomChoice() const { return m_zoom; }

private:
    void addAppearanceRows(QFormLayout* form, ThemeService& theme);
    QComboBox* addChoice(QFormLayout* form, const QString& name, const QString& label);

    QComboBox* m_theme = nullptr;
    QComboBox* m_zoom = nullptr;
    QComboBox* m_sendKey = nullptr;
    QCheckBox* m_startAtLogin = nullptr;
};

} // namespace velmio
