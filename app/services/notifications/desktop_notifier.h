#pragma once

#include <QVariantMap>

#include <functional>

namespace velmio {

class MethodChannel;

// Desktop notifications through the host. For now: the host's tap reports reach
// the one tap handler the root installs.
class DesktopNotifier {
public:
    using TapHandler = std::function<void(const QVariantMap& data)>;

    // Installs the handler of the notify channel once per process.
    static void ensureInitialized(const MethodChannel& notify);
    static void setTapHandler(TapHandler handler);
    static const TapHandler& tapHandler();
};

} // namespace velmio
