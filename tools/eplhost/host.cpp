// Loading and checking a library, and calling its commands.
#include "host.h"

#include <cstring>
#include <stdexcept>

#include "library_loader.h"
#include "text_codec.h"

namespace eplhost {

std::string DescriptorText(const char* ansi) {
  return ansi == nullptr ? std::string() : AnsiToUtf8(ansi);
}

std::unique_ptr<Host> Host::Open(const std::string& libraryPath, std::string& error) {
  LoadResult loaded = LoadLibraryModule(libraryPath);
  if (loaded.getNewInf == nullptr) {
    error = loaded.error;
    return nullptr;
  }
  return Attach(loaded.getNewInf(), error);
}

std::unique_ptr<Host> Host::Attach(const prisk::LibInfo* info, std::string& error) {
  if (info == nullptr) {
    error = "GetNewInf returned a null descriptor";
    return nullptr;
  }
  if (info->formatVersion != prisk::kLibFormatVersion) {
    error = "descriptor format " + std::to_string(info->formatVersion) + ", expected " +
            std::to_string(prisk::kLibFormatVersion);
    return nullptr;
  }
  if (info->commandCount != prisk::kCommandCount || info->commands == nullptr ||
      info->commandFunctions == nullptr) {
    error = "descriptor lists " + std::to_string(info->commandCount) + " commands, expected " +
            std::to_string(prisk::kCommandCount);
    return nullptr;
  }
  if (info->dataTypeCount != prisk::kDataTypeCount || info->dataTypes == nullptr) {
    error = "descriptor lists " + std::to_string(info->dataTypeCount) + " data types, expected " +
            std::to_string(prisk::kDataTypeCount);
    return nullptr;
  }
  if (info->categoryCount != prisk::kCategoryCount || info->categories == nullptr) {
    error = "descriptor lists " + std::to_string(info->categoryCount) + " categories, expected " +
            std::to_string(prisk::kCategoryCount);
    return nullptr;
  }
  if (info->notify == nullptr) {
    error = "descriptor has no notify entry";
    return nullptr;
  }
  std::unique_ptr<Host> host(new Host());
  host->info_ = info;
  host->Notify(prisk::NL_SYS_NOTIFY_FUNCTION,
               reinterpret_cast<prisk::HostParam>(&AllocationRegistry::Callback), 0);
  return host;
}

prisk::HostWord Host::Notify(int32_t message, prisk::HostParam first, prisk::HostParam second) {
  registry_.MakeCurrent();
  return info_->notify(message, first, second);
}

std::optional<int> Host::FindCommand(std::string_view name) const {
  if (name.size() > 1 && name[0] == '#') {
    int index = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9' || index > CommandCount()) return std::nullopt;
      index = index * 10 + (c - '0');
    }
    if (index >= CommandCount()) return std::nullopt;
    return index;
  }
  if (name.empty()) return std::nullopt;
  const std::string ansi = Utf8ToAnsi(name);
  for (int i = 0; i < CommandCount(); ++i) {
    const prisk::CmdInfo& cmd = Command(i);
    if ((cmd.name != nullptr && ansi == cmd.name) ||
        (cmd.englishName != nullptr && name == cmd.englishName)) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<int> Host::commandWithFlag(uint16_t flag) const {
  for (int i = 0; i < CommandCount(); ++i) {
    if ((Command(i).state & flag) != 0) return i;
  }
  return std::nullopt;
}

void Host::Invoke(int index, prisk::HostValue& result, std::vector<prisk::HostValue>& records) {
  std::memset(&result, 0, sizeof(result));
  prisk::HostValue none{};
  prisk::HostValue* args = records.empty() ? &none : records.data();
  registry_.MakeCurrent();
  prisk::CommandFunction function = info_->commandFunctions[index];
  if (function == nullptr) throw std::runtime_error("the command has no function");
  function(&result, static_cast<int32_t>(records.size()), args);
}

}  // namespace eplhost
