// Code-page conversion commands. Not built yet: each gives its empty result.
#include "host/commands.h"

#include <cstring>

namespace prisk::commands {

PRISK_COMMAND(PriskANSItoUTF8) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(PriskUTF8toANSI) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(PriskANSItoUnicode) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }
PRISK_COMMAND(PriskUnicodetoANSI) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }

}  // namespace prisk::commands
