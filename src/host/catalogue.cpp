// The library descriptor that GetNewInf returns: identity, version, contact texts, categories,
// and the command, function and data type tables; also the function-name table for static
// linking.
#include "host/catalogue_tables.h"
#include "host/command_table.h"
#include "host/commands.h"
#include "host/descriptor.h"
#include "host/notify.h"
#include "host/version.h"

namespace prisk {
namespace catalogue {

constexpr char kCategories[] =
    "0000HTTP操作\0"
    "0000FTP操作\0"
    "0015编码转换\0"
    "0000其他操作\0";  // the literal's own NUL closes the list with an empty text

}  // namespace catalogue

namespace {

// The host expects the environment maker's notice to follow the identity text directly, at the
// next 4-byte boundary; one record keeps the two together in the library's data.
struct IdentityBlock {
  char identity[36];
  char notice[160];
};
alignas(4) constexpr IdentityBlock kIdentity = {
    "b0057c79813ac6896a0e7D3147383461",
    "This is a runtime library file for EPL applications. The EPL is a software development "
    "environment. For details please visit http://www.eyuyan.com",
};
static_assert(sizeof("b0057c79813ac6896a0e7D3147383461") == 33);
static_assert(offsetof(IdentityBlock, notice) == 36);

#define PRISK_FUNCTION_ENTRY(Name) &commands::Name,
constexpr CommandFunction kFunctions[kCommandCount] = {
    PRISK_FOR_EACH_COMMAND(PRISK_FUNCTION_ENTRY)};
#undef PRISK_FUNCTION_ENTRY

// Static-link names: "PriskHttp_" + the English name without "Prisk" for the plain commands,
// "PriskHttp_JSON_" + the English name for the class's methods (18 to 49).
constexpr const char* kFunctionNames[kCommandCount] = {
    "PriskHttp_GetHttpFile",              // 0
    "PriskHttp_GetHttpText",              // 1
    "PriskHttp_GetHttpImage",             // 2
    "PriskHttp_GetHttpStatus",            // 3
    "PriskHttp_GetHttpStatusText",        // 4
    "PriskHttp_GetHttpRedirects",         // 5
    "PriskHttp_GetHttpFileLength",        // 6
    "PriskHttp_URLEncode",                // 7
    "PriskHttp_URLDecode",                // 8
    "PriskHttp_USC2Encode",               // 9
    "PriskHttp_USC2Decode",               // 10
    "PriskHttp_ANSItoUTF8",               // 11
    "PriskHttp_UTF8toANSI",               // 12
    "PriskHttp_ANSItoUnicode",            // 13
    "PriskHttp_UnicodetoANSI",            // 14
    "PriskHttp_GZipCompress",             // 15
    "PriskHttp_GZipDecompress",           // 16
    "PriskHttp_FormatSize",               // 17
    "PriskHttp_JSON_Struct",              // 18
    "PriskHttp_JSON_Release",             // 19
    "PriskHttp_JSON_CopyObject",          // 20
    "PriskHttp_JSON_Parse",               // 21
    "PriskHttp_JSON_GetParserError",      // 22
    "PriskHttp_JSON_ToString",            // 23
    "PriskHttp_JSON_ToFormatString",      // 24
    "PriskHttp_JSON_SetType",             // 25
    "PriskHttp_JSON_GetType",             // 26
    "PriskHttp_JSON_SetValue",            // 27
    "PriskHttp_JSON_GetStringValue",      // 28
    "PriskHttp_JSON_GetIntValue",         // 29
    "PriskHttp_JSON_GetDoubleValue",      // 30
    "PriskHttp_JSON_GetBoolValue",        // 31
    "PriskHttp_JSON_AddElement",          // 32
    "PriskHttp_JSON_DeleteElement",       // 33
    "PriskHttp_JSON_GetElementCount",     // 34
    "PriskHttp_JSON_SetElement",          // 35
    "PriskHttp_JSON_GetElement",          // 36
    "PriskHttp_JSON_GetStringElement",    // 37
    "PriskHttp_JSON_GetIntElement",       // 38
    "PriskHttp_JSON_GetDoubleElement",    // 39
    "PriskHttp_JSON_GetBoolElement",      // 40
    "PriskHttp_JSON_SetProperty",         // 41
    "PriskHttp_JSON_GetPropertyNames",    // 42
    "PriskHttp_JSON_GetProperty",         // 43
    "PriskHttp_JSON_GetStringProperty",   // 44
    "PriskHttp_JSON_GetIntProperty",      // 45
    "PriskHttp_JSON_GettDoubleProperty",  // 46 (the English name's double t is kept)
    "PriskHttp_JSON_GetBoolProperty",     // 47
    "PriskHttp_JSON_ViewJsonInfo",        // 48
    "PriskHttp_JSON_Query",               // 49
    "PriskHttp_MidCode",                  // 50
    "PriskHttp_Base64Encode",             // 51 (English name PriskBASE64Encode)
    "PriskHttp_Base64Decode",             // 52 (English name PriskBASE64Decode)
    "PriskHttp_DownloadURLConvert",       // 53
    "PriskHttp_OpenURL",                  // 54
    "PriskHttp_MidCodeEx",                // 55
    "PriskHttp_HTMLEncode",               // 56
    "PriskHttp_HTMLDecode",               // 57
    "PriskHttp_GetHttpDate",              // 58
    "PriskHttp_GetHttpTimeStamp",         // 59
};

constexpr LibInfo kLibInfo = {
    kLibFormatVersion,
    kIdentity.identity,
    kVersionMajor,
    kVersionMinor,
    kVersionBuild,
    3,  // required host version 3.0
    0,
    3,  // required kernel library version 3.0
    0,
    "澄砾HTTP操作支持库",
    1,  // language: Chinese (GBK)
    "提供HTTP读文件、编码转换、JSON解析等操作支持",
    0,
    "priskhttp",
    "",  // postal code
    "",  // postal address
    "",  // telephone
    "",  // fax
    "",  // e-mail
    "https://github.com/priskhttp/priskhttp\r\nhttps://github.com/priskhttp/priskhttp/discussions",
    "",  // other information
    kDataTypeCount,
    catalogue::kDataTypes,
    kCategoryCount,
    catalogue::kCategories,
    kCommandCount,
    catalogue::kCommands,
    kFunctions,
    nullptr,  // add-in function runner
    nullptr,  // add-in function list
    &ProcessNotifyLib,
    nullptr,  // super-template function
    nullptr,  // super-template list
    0,        // library constants
    nullptr,
    nullptr,  // dependent files
};

}  // namespace

const LibInfo& LibraryDescriptor() { return kLibInfo; }
const char* const* CommandFunctionNames() { return kFunctionNames; }

}  // namespace prisk
