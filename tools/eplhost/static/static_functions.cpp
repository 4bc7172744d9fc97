// The link table of the static host: every name the function-name table holds, declared as the
// program's object declares it and bound by the linker to PriskHttp_static.lib.
#include "static_functions.h"

#include <iterator>

#include "host/static/static_names.h"

#define EPLHOST_DECLARE(Command, Name) \
  extern "C" void PRISK_CDECL Name(prisk::HostValue*, int32_t, prisk::HostValue*);
PRISK_FOR_EACH_STATIC_NAME(EPLHOST_DECLARE)
#undef EPLHOST_DECLARE

extern "C" prisk::HostWord PRISK_STDCALL PriskHttp_ProcessNotifyLib(int32_t, prisk::HostParam,
                                                                   prisk::HostParam);
// The alias, as a caller that does not decorate would name it (same convention).
extern "C" prisk::HostWord PRISK_STDCALL PriskHttpUndecoratedNotify(int32_t, prisk::HostParam,
                                                                    prisk::HostParam)
    __asm__("_PriskHttp_ProcessNotifyLib");

namespace eplhost {
namespace {

struct Entry {
  std::string_view name;
  prisk::CommandFunction function;
};

#define EPLHOST_ENTRY(Command, Name) {#Name, &Name},
constexpr Entry kTable[] = {PRISK_FOR_EACH_STATIC_NAME(EPLHOST_ENTRY)};
#undef EPLHOST_ENTRY

}  // namespace

prisk::CommandFunction StaticFunction(std::string_view name) {
  for (const Entry& entry : kTable) {
    if (entry.name == name) return entry.function;
  }
  return nullptr;
}

int StaticFunctionCount() { return static_cast<int>(std::size(kTable)); }
prisk::NotifyFunction StaticNotify() { return &PriskHttp_ProcessNotifyLib; }
prisk::NotifyFunction StaticNotifyUndecorated() { return &PriskHttpUndecoratedNotify; }

}  // namespace eplhost
