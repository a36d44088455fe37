#pragma once

namespace velmio {

// The tray integration of the Windows build. This platform's tray lives in the
// host program, so the library side only keeps the shared instance and its flag.
class WindowsTray {
public:
    static WindowsTray& instance();
    bool isInitialized() const { return m_initialized; }

private:
    WindowsTray() = default;
    bool m_initialized = false;
};

} // namespace velmio
