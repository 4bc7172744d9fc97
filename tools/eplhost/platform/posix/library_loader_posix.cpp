// Loading the library on Linux: dlopen / dlsym.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "library_loader.h"

namespace eplhost {

LoadResult LoadLibraryModule(const std::string& path) {
  LoadResult result;
  // A bare name would make dlopen search the system folders; the host means a file.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    result.error = "cannot load " + path + ": " + (why != nullptr ? why : "unknown error");
    return result;
  }
  void* symbol = dlsym(handle, "GetNewInf");
  if (symbol == nullptr) {
    result.error = path + " does not export GetNewInf";
    return result;
  }
  result.getNewInf = reinterpret_cast<prisk::GetNewInfFunction>(symbol);
  return result;
}

std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

std::string DefaultLibraryPath() { return ExecutableDirectory() + EPLHOST_DEFAULT_LIBRARY; }

}  // namespace eplhost
