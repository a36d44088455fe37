#pragma once

#include <QCoroTask>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace velmio {

class MethodChannel;

// The library's side of the host's notify channel: raising a notification, asking whether
// the program is in front, and taking the host's report of a click.
class DesktopNotifier {
public:
    // Every key and value of a clicked notification's payload, as text.
    using TapHandler = std::function<void(const QVariantMap& data)>;

    // The sound the host plays with every notification the library raises.
    static QString soundName() { return QStringLiteral("eagle.caf"); }

    // Installs the handler of the notify channel once per process.
    static void ensureInitialized(const MethodChannel& notify);
    static void setTapHandler(TapHandler handler);
    static const TapHandler& tapHandler();

    // Hands one notification to the host. Never fails: a missing host raises nothing.
    static QCoro::Task<> show(const MethodChannel& notify, QString title, QString body,
                              std::optional<QString> iconUrl, QVariantMap payload);

    // Whether the program is in front. When the host cannot tell (no channel, an error)
    // the answer is true, so that nothing is raised over a window the user may be reading.
    static QCoro::Task<bool> isFocused(const MethodChannel& notify);

    // The payload with every key and value in text form, as the tap handler receives it.
    static QVariantMap asTextMap(const QVariantMap& data);
};

} // namespace velmio
