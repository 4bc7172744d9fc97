// Wine is recognised by the export its ntdll has and Windows' lacks.
#include "wine.h"

#ifdef _WIN32
#include "support/windows_api.h"
#endif

namespace prisk_test {

bool RunningUnderWine() {
#ifdef _WIN32
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace prisk_test
