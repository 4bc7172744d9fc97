// Keyword-delimited extraction commands. Not built yet: each gives its empty result.
#include "host/commands.h"

#include <cstring>

namespace prisk::commands {

PRISK_COMMAND(PriskMidCode) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(PriskMidCodeEx) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }

}  // namespace prisk::commands
