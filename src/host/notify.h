// The notify entry named in the descriptor.
#pragma once

#include "host/abi.h"

namespace prisk {

// Message 1 stores the host callback; 14, 15 and 16 return the static-linking tables; any other
// message returns -1.
HostWord PRISK_STDCALL ProcessNotifyLib(int32_t message, HostParam first, HostParam second);

}  // namespace prisk
