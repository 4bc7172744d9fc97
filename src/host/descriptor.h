// The static library descriptor and the tables the notify entry hands out.
#pragma once

#include "host/abi.h"

namespace prisk {

const LibInfo& LibraryDescriptor();

// 60 symbolic names of the command functions, in command order, for static linking.
const char* const* CommandFunctionNames();

inline constexpr char kNotifyEntryName[] = "PriskHttp_ProcessNotifyLib";

}  // namespace prisk
