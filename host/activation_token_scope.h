#pragma once

#include <QString>

namespace velmio::host {

// Hands an activation token (XDG activation on Wayland, a startup id on X11) to the window
// activations made while it lives. Qt's Wayland platform reads it from XDG_ACTIVATION_TOKEN
// when a window is activated; the variable is gone again afterwards, so neither a later
// activation nor a program we start (browser, installer) inherits a spent token.
class ActivationTokenScope {
public:
    static constexpr const char* variable = "XDG_ACTIVATION_TOKEN";

    explicit ActivationTokenScope(const QString& token);
    ~ActivationTokenScope();
    ActivationTokenScope(const ActivationTokenScope&) = delete;
    ActivationTokenScope& operator=(const ActivationTokenScope&) = delete;

private:
    bool m_set = false;
};

} // namespace velmio::host
