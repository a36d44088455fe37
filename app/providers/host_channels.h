#pragma once

#include "channel/method_channel.h"
#include "container/service_provider.h"

namespace velmio {

// The library's side of the host's channels: dock (badge), notify and updater.
struct HostChannels {
    MethodChannel dock;
    MethodChannel notify;
    MethodChannel updater;

    HostChannels(const AppConfig& config, ChannelMessenger* messenger);
};

// Without a host (tests, the command-line tool) the channels are there but unanswered.
// The program's start-up replaces its factory with one bound to the host's messenger.
extern const ServiceProvider<HostChannels> hostChannelsProvider;

} // namespace velmio
