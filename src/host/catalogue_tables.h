// The constant tables of the library descriptor, each defined in its own catalogue file and
// joined into the descriptor record in catalogue.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/abi.h"

namespace prisk::catalogue {

// The four command categories as the host reads them: each text "NNNN" (icon number) + name,
// NUL-terminated, one after the other, closed by an empty text.
extern const char kCategories[];

extern const CmdInfo kCommands[kCommandCount];
extern const LibDataTypeInfo kDataTypes[kDataTypeCount];

// The class 澄砾JSON: its methods are the commands 18 to 49, in that order.
inline constexpr int32_t kFirstMethod = 18;
inline constexpr int32_t kMethodCount = 32;
extern const int32_t kJsonMethodIndexes[kMethodCount];

// Members of the five enumerations (data types 5 to 9).
inline constexpr int32_t kJsonTypeMemberCount = 8;
inline constexpr int32_t kUrlCodeMemberCount = 2;
inline constexpr int32_t kHttpStatusMemberCount = 39;
inline constexpr int32_t kInternetFlagMemberCount = 28;
inline constexpr int32_t kDownloadUrlMemberCount = 4;
extern const LibDataTypeElement kJsonTypeMembers[kJsonTypeMemberCount];
extern const LibDataTypeElement kUrlCodeMembers[kUrlCodeMemberCount];
extern const LibDataTypeElement kHttpStatusMembers[kHttpStatusMemberCount];
extern const LibDataTypeElement kInternetFlagMembers[kInternetFlagMemberCount];
extern const LibDataTypeElement kDownloadUrlMembers[kDownloadUrlMemberCount];

// A table entry left out of an initializer list would be zero-filled silently; the definitions
// check at compile time that every record they declare has a name.
template <typename Record, std::size_t N>
constexpr bool EveryRecordNamed(const Record (&records)[N]) {
  for (const Record& record : records) {
    if (record.name == nullptr) return false;
  }
  return true;
}

}  // namespace prisk::catalogue
