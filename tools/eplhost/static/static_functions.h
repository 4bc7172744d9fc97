// The static host's link table: the static library's names and the functions the linker bound
// them to, as a statically compiled EPL program calls them.
#pragma once

#include <string_view>

#include "host/abi.h"

namespace eplhost {

// The function linked under `name`; null for a name the library does not define.
prisk::CommandFunction StaticFunction(std::string_view name);
// The number of names in the table.
int StaticFunctionCount();
// The notify entry, linked as PriskHttp_ProcessNotifyLib@12.
prisk::NotifyFunction StaticNotify();
// The same entry reached by its undecorated name.
prisk::NotifyFunction StaticNotifyUndecorated();

}  // namespace eplhost
