// Loading the library as a statically compiled program has it: the descriptor comes from the
// .fne (as EPL's compiler reads it), every function and the notify entry from the link. The
// notify entry's answers to messages 14 and 15 choose the functions: each name of the
// function-name table must be linked exactly once, or the host refuses to start. The .fne's
// own code never runs beyond GetNewInf: its notify entry is never called, so it has no callback
// and any of its commands would answer empty.
#include <cstring>
#include <set>
#include <string>

#include "library_loader.h"
#include "static_functions.h"

namespace eplhost {

LoadResult LoadDescriptorModule(const std::string& path);

namespace {

prisk::LibInfo g_descriptor;
prisk::CommandFunction g_functions[prisk::kCommandCount];

const prisk::LibInfo* PRISK_STDCALL StaticGetNewInf() { return &g_descriptor; }

}  // namespace

LoadResult LoadLibraryModule(const std::string& path) {
  LoadResult loaded = LoadDescriptorModule(path);
  if (loaded.getNewInf == nullptr) return loaded;
  LoadResult result;
  const prisk::LibInfo* info = loaded.getNewInf();
  if (info == nullptr || info->commandCount != prisk::kCommandCount) {
    result.error = path + ": no descriptor of " + std::to_string(prisk::kCommandCount) +
                   " commands";
    return result;
  }
  prisk::NotifyFunction notify = StaticNotify();
  const auto* own = reinterpret_cast<const char*>(notify(prisk::NL_GET_NOTIFY_LIB_FUNC_NAME, 0, 0));
  const auto* alias =
      reinterpret_cast<const char*>(StaticNotifyUndecorated()(prisk::NL_GET_NOTIFY_LIB_FUNC_NAME, 0, 0));
  if (own == nullptr || alias != own || std::strcmp(own, "PriskHttp_ProcessNotifyLib") != 0) {
    result.error = "the linked notify entry does not name itself PriskHttp_ProcessNotifyLib";
    return result;
  }
  const auto* names = reinterpret_cast<const char* const*>(notify(prisk::NL_GET_CMD_FUNC_NAMES, 0, 0));
  if (names == nullptr) {
    result.error = "the linked notify entry gives no function-name table";
    return result;
  }
  std::set<std::string> seen;
  for (int i = 0; i < prisk::kCommandCount; ++i) {
    prisk::CommandFunction function = names[i] == nullptr ? nullptr : StaticFunction(names[i]);
    if (function == nullptr || !seen.insert(names[i]).second) {
      result.error = "command " + std::to_string(i) + ": name " +
                     (names[i] == nullptr ? std::string("(null)") : std::string(names[i])) +
                     " is not linked, or named twice";
      return result;
    }
    g_functions[i] = function;
  }
  if (static_cast<int>(seen.size()) != StaticFunctionCount()) {
    result.error = "the link table holds names the function-name table lacks";
    return result;
  }
  std::memcpy(&g_descriptor, info, sizeof g_descriptor);
  g_descriptor.commandFunctions = g_functions;
  g_descriptor.notify = notify;
  result.getNewInf = &StaticGetNewInf;
  return result;
}

}  // namespace eplhost
