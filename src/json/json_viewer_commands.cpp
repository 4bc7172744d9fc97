// The viewer method of the JSON class, not built yet: it gives its empty result (false).
#include "host/command_guard.h"
#include "host/commands.h"

namespace prisk::commands {

PRISK_DEFINE_COMMAND(ViewJsonInfo) {}

}  // namespace prisk::commands
