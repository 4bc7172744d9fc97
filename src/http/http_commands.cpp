// The HTTP commands. Not built yet: each gives its empty result.
#include "host/commands.h"

#include <cstring>

namespace prisk::commands {

PRISK_COMMAND(PriskGetHttpFile) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(PriskGetHttpText) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(PriskGetHttpImage) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(PriskGetHttpStatus) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(PriskGetHttpStatusText) { (void)result; (void)argCount; (void)args; }
PRISK_COMMAND(PriskGetHttpRedirects) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(PriskGetHttpFileLength) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }

}  // namespace prisk::commands
