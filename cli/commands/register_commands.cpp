#include "commands/commands.h"

namespace velmio::cli {

// A new group of commands: a file under commands/, its declaration in commands.h, a line here.
void registerCommands(CommandRegistry& registry) {
    registerLoginCommand(registry);
    registerLogoutCommand(registry);
    registerAccountCommands(registry);
    registerRoomCommands(registry);
    registerMessageCommands(registry);
    registerRoomToolCommands(registry);
    registerWatchCommand(registry);
    registerTypeCommand(registry);
}

} // namespace velmio::cli
