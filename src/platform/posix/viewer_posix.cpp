// The viewer window on Linux: the GTK module beside the library (libpriskhttp_viewer.so), loaded
// with dlopen on first use, and the texts converted from ANSI to the UTF-8 GTK takes.
#include "platform/viewer.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/codepage.h"
#include "platform/worker.h"
#include "platform/posix/viewer_gtk/viewer_module.h"

namespace prisk::platform {
namespace {

bool HaveDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The module sits in the folder of the object this code is linked into (libpriskhttp.so, or a
// test program linking the library statically). It is never unloaded: GTK cannot be.
PriskViewerShowFn LoadViewerModule() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&LoadViewerModule), &self) == 0 || self.dli_fname == nullptr) {
    return nullptr;
  }
  std::string path = self.dli_fname;
  const size_t slash = path.rfind('/');
  path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  path += PRISK_VIEWER_MODULE_FILE;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<PriskViewerShowFn>(dlsym(module, PRISK_VIEWER_MODULE_ENTRY));
}

std::string AnsiTextToUtf8(const char* text) {
  const size_t length = std::strlen(text);
  if (length == 0) return {};
  const auto count = static_cast<int32_t>(length);
  std::string utf8(static_cast<size_t>(AnsiToUtf8(text, count, nullptr, 0)), '\0');
  if (!utf8.empty()) {
    utf8.resize(static_cast<size_t>(
        AnsiToUtf8(text, count, utf8.data(), static_cast<int32_t>(utf8.size()))));
  }
  return utf8;
}

}  // namespace

void ShowTextViewer(const char* caption, const char* text) {
  if (!HaveDisplay()) return;
  static std::once_flag loaded;
  static PriskViewerShowFn show = nullptr;
  std::call_once(loaded, [] { show = LoadViewerModule(); });
  if (show == nullptr) return;
  const std::string captionUtf8 = AnsiTextToUtf8(caption);
  const std::string textUtf8 = AnsiTextToUtf8(text);
  show(captionUtf8.c_str(), textUtf8.c_str(), textUtf8.size(), &DispatchThreadTasks);
}

}  // namespace prisk::platform
