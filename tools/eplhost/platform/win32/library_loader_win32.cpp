// Loading the library on Windows: LoadLibraryA / GetProcAddress, as the EPL host does.
#include "library_loader.h"
#include "platform/win32/eplhost_windows_api.h"

namespace eplhost {

LoadResult LoadLibraryModule(const std::string& path) {
  LoadResult result;
  std::string file = path;
  // Under Wine, build scripts hand over Unix paths; Wine maps the Unix root to drive Z:.
  if (!file.empty() && file[0] == '/') file = "Z:" + file;
  HMODULE module = LoadLibraryA(file.c_str());
  if (module == nullptr) {
    result.error = "cannot load " + path + ": error " + std::to_string(GetLastError());
    return result;
  }
  FARPROC symbol = GetProcAddress(module, "GetNewInf");
  if (symbol == nullptr) {
    result.error = path + " does not export GetNewInf";
    return result;
  }
  result.getNewInf = reinterpret_cast<prisk::GetNewInfFunction>(reinterpret_cast<void*>(symbol));
  return result;
}

std::string ExecutableDirectory() {
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return ".\\";
  std::string path(buffer, n);
  return path.substr(0, path.find_last_of("\\/") + 1);
}

std::string DefaultLibraryPath() { return ExecutableDirectory() + EPLHOST_DEFAULT_LIBRARY; }

}  // namespace eplhost
