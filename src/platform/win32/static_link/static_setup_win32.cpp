// The first-call set-up of the statically linked library. The pre-linked object carries its
// C++ runtime, libgcc, winpthreads and zlib as private code; nothing starts them, because the
// program's linker knows nothing of MinGW. In order:
//   1. msvcrt: every msvcrt function and variable the object uses goes through a private import
//      slot (cmake/static_lib/prelink.py makes them), filled here from msvcrt.dll by
//      GetProcAddress, so no msvcrt name is left for the program's own C runtime to answer;
//   2. the DWARF unwind tables are registered with the private libgcc, or no exception could be
//      caught (every command's guard relies on catching std::bad_alloc);
//   3. the static constructors run (the emergency exception-memory pool among them), from the
//      last to the first, as MinGW's start-up runs them.
// Only kernel32 is called before step 1 is complete. Built into the static library alone.
#include "platform/static_setup.h"

#include <atomic>

#include "platform/win32/windows_api.h"

extern "C" {
// Made by the pre-link: the slot table (name, slot; closed by two nulls), the constructor
// list and the start of the unwind tables (ended by a zero word).
struct PriskStaticCrtImport {
  const char* name;
  void** slot;
};
extern PriskStaticCrtImport prisk_static_crt_imports[];
extern void (*const prisk_static_ctors_begin[])();
extern void (*const prisk_static_ctors_end[])();
extern const char prisk_static_eh_frame[];
// libgcc's registration of a module's unwind tables; the object record is libgcc's own.
void __register_frame_info(const void* begin, void* object);
}

namespace prisk::platform {
namespace {

enum State : int { kNone, kBusy, kDone, kFailed };
std::atomic<int> g_state{kNone};
// libgcc's `struct object` for the registered tables: six words today, room to spare.
alignas(8) void* g_frameObject[16];

bool BindCrtImports() {
  HMODULE crt = LoadLibraryA("msvcrt.dll");
  if (crt == nullptr) return false;
  for (PriskStaticCrtImport* entry = prisk_static_crt_imports; entry->name != nullptr; ++entry) {
    FARPROC address = GetProcAddress(crt, entry->name);
    if (address == nullptr) return false;
    *entry->slot = reinterpret_cast<void*>(address);
  }
  return true;
}

bool SetUp() {
  if (!BindCrtImports()) return false;
  __register_frame_info(prisk_static_eh_frame, g_frameObject);
  for (auto* ctor = prisk_static_ctors_end; ctor != prisk_static_ctors_begin;) (*--ctor)();
  return true;
}

}  // namespace

bool EnsureStaticSetUp() {
  int state = g_state.load(std::memory_order_acquire);
  if (state == kDone) return true;
  for (;;) {
    if (state == kNone &&
        g_state.compare_exchange_strong(state, kBusy, std::memory_order_acq_rel)) {
      bool ok = SetUp();
      g_state.store(ok ? kDone : kFailed, std::memory_order_release);
      return ok;
    }
    if (state == kDone) return true;
    if (state == kFailed) return false;
    // Another thread is setting up (a few milliseconds at most).
    Sleep(0);
    state = g_state.load(std::memory_order_acquire);
  }
}

}  // namespace prisk::platform
