#pragma once

#include "config/app_config.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace velmio {

class ChannelMessenger;

// What the host hands the library when it starts it.
struct HostContext {
    AppConfig config;
    QWidget* container = nullptr;          // the window's content area; the root fills it
    ChannelMessenger* messenger = nullptr; // the dock, notify and updater channels
    // A place to open once the user first reaches the home shell (signed in, tenant chosen),
    // e.g. "/rooms/1"; empty: the usual start.
    QString startLocation;
    bool narrowLayout = false; // keep the narrow home shell at any width
};

// What the user is told when the build's deployment is one the program must not talk to
// (plain http or ws towards a host that is not this machine); none when it may start.
std::optional<QString> startupRefusal(const AppConfig& config);

// The library's entry point: brings the process up in its fixed order and then
// runs the root inside the container. Returns once the root is running. With a refused
// configuration it shows the refusal in the container instead and starts nothing.
QCoro::Task<> main(HostContext context);

} // namespace velmio
