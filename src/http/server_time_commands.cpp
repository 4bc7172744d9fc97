// The server-time commands. Not built yet: each gives its empty result.
#include "host/commands.h"

#include <cstring>

namespace prisk::commands {

PRISK_COMMAND(PriskGetHttpDate) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(PriskGetHttpTimeStamp) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }

}  // namespace prisk::commands
