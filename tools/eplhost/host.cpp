// Loading and checking a library, and calling its commands.
#include "host.h"

#include <algorithm>
#include <cstdint>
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

// The descriptor is kept by pointer, not copied, so it must outlive the Host. The checks run
// before the library is called through notify, and each failure leaves its reason in `error`.
std::unique_ptr<Host> Host::Attach(const prisk::LibInfo* info, std::string& error) {
  if (info == nullptr) {
    error = "GetNewInf returned a null descriptor";
    return nullptr;
  }
  // The version is compared before the counts and tables are looked at, since their meaning
  // depends on the format.
  if (info->formatVersion != prisk::kLibFormatVersion) {
    error = "descriptor format " + std::to_string(info->formatVersion) + ", expected " +
            std::to_string(prisk::kLibFormatVersion);
    return nullptr;
  }
  // A null table shares the message of a wrong count, so two equal numbers in the error mean that
  // a table address was null.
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
  // The constructor is private, which std::make_unique could not reach.
  std::unique_ptr<Host> host(new Host());
  host->info_ = info;
  host->Notify(prisk::NL_SYS_NOTIFY_FUNCTION,
               reinterpret_cast<prisk::HostParam>(&AllocationRegistry::Callback), 0);
  return host;
}

// The registry is made current before the library is entered, as in Invoke, because the callback
// is a plain function address that carries no Host with it.
prisk::HostWord Host::Notify(int32_t message, prisk::HostParam first, prisk::HostParam second) {
  registry_.MakeCurrent();
  return info_->notify(message, first, second);
}

// Tries an index, then an exact match over all the commands, then a match in any case, so an exact
// name wins over an earlier command that differs only in case. A lone "#" is looked up as a name.
std::optional<int> Host::FindCommand(std::string_view name) const {
  if (name.size() > 1 && name[0] == '#') {
    int index = 0;
    for (char c : name.substr(1)) {
      // The bound is tested before each further digit, so a long number cannot overflow. With 50
      // commands, "#999" grows to 9 and 99 and is refused at the third digit.
      if (c < '0' || c > '9' || index > CommandCount()) return std::nullopt;
      index = index * 10 + (c - '0');
    }
    if (index >= CommandCount()) return std::nullopt;
    return index;
  }
  if (name.empty()) return std::nullopt;
  // Descriptor names are ANSI, so the wanted name is converted once for them; English names are
  // compared with the text as given.
  const std::string ansi = Utf8ToAnsi(name);
  for (int i = 0; i < CommandCount(); ++i) {
    const prisk::CmdInfo& cmd = Command(i);
    if ((cmd.name != nullptr && ansi == cmd.name) ||
        (cmd.englishName != nullptr && name == cmd.englishName)) {
      return i;
    }
  }
  // Names in any case (priskurlencode, 澄砾url编码), when no name matches exactly: the letters
  // of a UTF-8 text fold on their own, as ASCII bytes never occur inside another character.
  auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  };
  const std::string wanted = lower(name);
  for (int i = 0; i < CommandCount(); ++i) {
    const prisk::CmdInfo& cmd = Command(i);
    if ((cmd.englishName != nullptr && lower(cmd.englishName) == wanted) ||
        (cmd.name != nullptr && lower(DescriptorText(cmd.name)) == wanted)) {
      return i;
    }
  }
  return std::nullopt;
}

std::vector<int> Host::ClosestCommands(std::string_view name, size_t count) const {
  // Edit distance between code points (UTF-8 decoded), against both names of each command,
  // English names compared in lower case.
  auto points = [](std::string_view utf8, bool fold) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < utf8.size();) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      // The lead byte gives the length of the character. A stray continuation byte (0x80 to 0xBF)
      // counts as a character of its own, so the loop moves on even through malformed text.
      const size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      uint32_t point = 0;
      for (size_t k = 0; k < n && i + k < utf8.size(); ++k) {
        // The bytes are packed rather than decoded: C3 A9 becomes 0xC3A9. That is enough here,
        // since the values are only compared for equality and folded in the ASCII range.
        point = point << 8 | static_cast<unsigned char>(utf8[i + k]);
      }
      if (fold && point >= 'A' && point <= 'Z') point += 'a' - 'A';
      out.push_back(point);
      i += n;
    }
    return out;
  };
  // Levenshtein distance in a single row: after round i, row[j] is the cost of turning the first i
  // points of `a` into the first j of `b`. `diagonal` saves the previous round's row[j - 1] before
  // it is overwritten. For "ab" and "ac" the row goes 0 1 2, then 1 0 1, then 2 1 1, and the
  // answer is 1.
  auto distance = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
      size_t diagonal = row[0];
      row[0] = i;
      for (size_t j = 1; j <= b.size(); ++j) {
        const size_t up = row[j];
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
        diagonal = up;
      }
    }
    return row[b.size()];
  };
  const std::vector<uint32_t> wanted = points(name, true);
  std::vector<std::pair<size_t, int>> ranked;
  for (int i = 0; i < CommandCount(); ++i) {
    const prisk::CmdInfo& cmd = Command(i);
    // A command without either name keeps this value and so ranks last.
    size_t best = SIZE_MAX;
    if (cmd.name != nullptr) best = distance(wanted, points(DescriptorText(cmd.name), true));
    if (cmd.englishName != nullptr) {
      best = std::min(best, distance(wanted, points(cmd.englishName, true)));
    }
    ranked.emplace_back(best, i);
  }
  // The pairs sort by distance and then by index, so equally close commands come in descriptor
  // order.
  std::stable_sort(ranked.begin(), ranked.end());
  std::vector<int> closest;
  for (size_t k = 0; k < ranked.size() && k < count; ++k) closest.push_back(ranked[k].second);
  return closest;
}

std::string Host::UnknownCommandMessage(std::string_view name) const {
  std::string message = "unknown command " + std::string(name) + "; closest:";
  for (int i : ClosestCommands(name, 3)) {
    message += " " + DescriptorText(Command(i).name) + " (" +
               (Command(i).englishName != nullptr ? Command(i).englishName : "") + ")";
  }
  return message;
}

std::optional<int> Host::commandWithFlag(uint16_t flag) const {
  for (int i = 0; i < CommandCount(); ++i) {
    if ((Command(i).state & flag) != 0) return i;
  }
  return std::nullopt;
}

// The index is not checked here; callers pass one from 0 to CommandCount() - 1, as FindCommand
// returns. A command that writes no result leaves the zeroed record.
void Host::Invoke(int index, prisk::HostValue& result, std::vector<prisk::HostValue>& records) {
  std::memset(&result, 0, sizeof(result));
  prisk::HostValue none{};
  // data() of an empty vector may be null, so a call without arguments passes the address of a
  // zeroed record along with the count 0.
  prisk::HostValue* args = records.empty() ? &none : records.data();
  registry_.MakeCurrent();
  prisk::CommandFunction function = info_->commandFunctions[index];
  if (function == nullptr) throw std::runtime_error("the command has no function");
  function(&result, static_cast<int32_t>(records.size()), args);
}

}  // namespace eplhost
