// Loading the library as the host does: map the module, find its one export GetNewInf.
#pragma once

#include <string>

#include "host/abi.h"

namespace eplhost {

struct LoadResult {
  prisk::GetNewInfFunction getNewInf = nullptr;
  std::string error;  // set when getNewInf is null
};

// Maps the module and looks up GetNewInf. The module stays mapped for the rest of the process:
// a library may leave a worker thread running past a call (an abandoned HTTP wait), and
// unmapping code under a running thread would crash. Loading the same path again is cheap.
LoadResult LoadLibraryModule(const std::string& path);

// The folder of the running executable, with a trailing separator.
std::string ExecutableDirectory();

// The library built beside the executable: ExecutableDirectory() + EPLHOST_DEFAULT_LIBRARY.
std::string DefaultLibraryPath();

}  // namespace eplhost
