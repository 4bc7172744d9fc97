// The nine data type records: three hidden placeholders, the class 澄砾JSON and the five
// enumerations of constants.
#include "host/catalogue_tables.h"

namespace prisk::catalogue {
namespace {

// A type that only carries constants: no methods, the members listed.
template <std::size_t N>
constexpr LibDataTypeInfo Enumeration(const char* name, const char* englishName,
                                      const char* explanation,
                                      const LibDataTypeElement (&members)[N]) {
  return {name,
          englishName,
          explanation,
          0,
          nullptr,
          LDT_ENUM,
          0,
          0,
          nullptr,
          0,
          nullptr,
          nullptr,
          static_cast<int32_t>(N),
          members};
}

// The placeholders exist only so that the class is the fourth record: every reference to the
// class names it by that position (type code 4).
constexpr LibDataTypeInfo Placeholder() {
  return {"empty", "empty", "empty", 0,       nullptr, LDT_IS_HIDED, 0, 0,
          nullptr, 0,       nullptr, nullptr, 0,       nullptr};
}

}  // namespace

constexpr int32_t kJsonMethodIndexes[kMethodCount] = {
    18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
    34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
};

constexpr LibDataTypeInfo kDataTypes[kDataTypeCount] = {
    Placeholder(),
    Placeholder(),
    Placeholder(),
    {"澄砾JSON", "PriskJson", "JSON对象支持", kMethodCount, kJsonMethodIndexes, 0, 0, 0, nullptr, 0,
     nullptr, nullptr, 0, nullptr},
    Enumeration("澄砾JSON类型", "", "", kJsonTypeMembers),
    Enumeration("URL编码", "URLCode", "", kUrlCodeMembers),
    Enumeration("HTTP状态", "HTTP_STATUS", "", kHttpStatusMembers),
    Enumeration("HTTP标记", "INTERNET_FLAG", "互联网传输时的一些标记常量", kInternetFlagMembers),
    Enumeration("专用链", "DownloadURL", "", kDownloadUrlMembers),
};

static_assert(EveryRecordNamed(kDataTypes));
static_assert(kJsonMethodIndexes[0] == kFirstMethod &&
              kJsonMethodIndexes[kMethodCount - 1] == kFirstMethod + kMethodCount - 1);
static_assert(kDataTypes[SDT_PRISK_JSON - 1].methodIndexes == kJsonMethodIndexes);

}  // namespace prisk::catalogue
