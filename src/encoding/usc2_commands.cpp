// USC2 escape commands. Not built yet: each gives its empty result.
#include "host/commands.h"

#include <cstring>

namespace prisk::commands {

PRISK_COMMAND(PriskUSC2Encode) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(PriskUSC2Decode) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }

}  // namespace prisk::commands
