// The host stand-in's view of one loaded library: its checked descriptor, the callback handed
// over with notify message 1, the allocation registry behind it, and command invocation.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "allocation_registry.h"
#include "host/abi.h"

namespace eplhost {

class Host {
 public:
  // Loads the library, checks its descriptor (format version and counts) and hands over the
  // callback. On failure returns null and sets `error`.
  static std::unique_ptr<Host> Open(const std::string& libraryPath, std::string& error);
  // The same checks and hand-over for a descriptor already in the process (what GetNewInf
  // returned; a test's own descriptor).
  static std::unique_ptr<Host> Attach(const prisk::LibInfo* info, std::string& error);

  const prisk::LibInfo& Descriptor() const { return *info_; }
  const prisk::CmdInfo& Command(int index) const { return info_->commands[index]; }
  int CommandCount() const { return info_->commandCount; }
  AllocationRegistry& Registry() { return registry_; }

  // A command by its Chinese name (UTF-8), its English name (in any case), or "#index".
  std::optional<int> FindCommand(std::string_view name) const;
  // The `count` commands whose names are closest to `name` (edit distance), closest first.
  std::vector<int> ClosestCommands(std::string_view name, size_t count) const;
  // "unknown command NAME; closest: …", naming the three closest commands.
  std::string UnknownCommandMessage(std::string_view name) const;
  bool IsMethod(int index) const { return Command(index).category == -1; }
  // The class's lifecycle commands, found by their flags; nothing when the library has none.
  std::optional<int> ConstructCommand() const {
    return commandWithFlag(prisk::CT_IS_OBJ_CONSTURCT_CMD);
  }
  std::optional<int> FreeCommand() const { return commandWithFlag(prisk::CT_IS_OBJ_FREE_CMD); }
  std::optional<int> CopyCommand() const { return commandWithFlag(prisk::CT_IS_OBJ_COPY_CMD); }

  // Calls command `index` with the records as its argument array; the result record is zeroed
  // first. The registry is made current for the call.
  void Invoke(int index, prisk::HostValue& result, std::vector<prisk::HostValue>& records);

  prisk::HostWord Notify(int32_t message, prisk::HostParam first, prisk::HostParam second);

 private:
  Host() = default;
  std::optional<int> commandWithFlag(uint16_t flag) const;

  const prisk::LibInfo* info_ = nullptr;
  AllocationRegistry registry_;
};

// The text at a descriptor address, as UTF-8; empty for a null address.
std::string DescriptorText(const char* ansi);

}  // namespace eplhost
