// Download-link conversion command. Not built yet: each gives its empty result.
#include "host/commands.h"

#include <cstring>

namespace prisk::commands {

PRISK_COMMAND(PriskDownloadURLConvert) { std::memset(result->raw, 0, 8); (void)argCount; (void)args; }

}  // namespace prisk::commands
