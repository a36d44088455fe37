#pragma once

#include "config/app_config.h"

#include <QCoroTask>

class QWidget;

namespace velmio {

class ChannelMessenger;

// What the host hands the library when it starts it.
struct HostContext {
    AppConfig config;
    QWidget* container = nullptr;          // the window's content area; the root fills it
    ChannelMessenger* messenger = nullptr; // the dock, notify and updater channels
};

// The library's entry point: brings the process up in its fixed order and then
// runs the root inside the container. Returns once the root is running.
QCoro::Task<> main(HostContext context);

} // namespace velmio
