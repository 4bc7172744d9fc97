// The records the EPL host reads and writes, laid out exactly as the host expects them.
//
// On i686 every record has the host's own size (checked below). On x86-64 the same records carry
// every address at pointer width; the value record stays 12 bytes packed. docs/abi.md describes
// both forms.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__i386__)
#define PRISK_STDCALL __attribute__((stdcall))
#define PRISK_CDECL __attribute__((cdecl))
#else
#define PRISK_STDCALL
#define PRISK_CDECL
#endif

namespace prisk {

// Data-type codes of commands, arguments, members and value records.
using DataType = uint32_t;
inline constexpr DataType _SDT_NULL = 0;
inline constexpr DataType _SDT_ALL = 0x80000000u;
inline constexpr DataType SDT_BOOL = 0x80000002u;
inline constexpr DataType SDT_DATE_TIME = 0x80000003u;
inline constexpr DataType SDT_TEXT = 0x80000004u;
inline constexpr DataType SDT_BIN = 0x80000005u;
inline constexpr DataType SDT_SUB_PTR = 0x80000006u;
inline constexpr DataType SDT_BYTE = 0x80000101u;
inline constexpr DataType SDT_SHORT = 0x80000201u;
inline constexpr DataType SDT_INT = 0x80000301u;
inline constexpr DataType SDT_INT64 = 0x80000401u;
inline constexpr DataType SDT_FLOAT = 0x80000501u;
inline constexpr DataType SDT_DOUBLE = 0x80000601u;
// The library's own class is the fourth data type record, so its code is 4.
inline constexpr DataType SDT_PRISK_JSON = 4;

// A byte set in host memory: int32 1 (dimensions), int32 length, then the bytes.
struct HostBytes {
  int32_t dimensions;
  int32_t length;
  uint8_t data[1];
};

// A one-dimensional array in host memory: int32 1, int32 count, then 4-byte elements
// (pointer-width elements on x86-64, where an element may hold an address).
struct HostArray {
  int32_t dimensions;
  int32_t count;
  uintptr_t elements[1];
};

inline constexpr int32_t kHostBytesHeader = 8;
inline constexpr int32_t kHostArrayHeader = 8;

// A text in host memory: NUL-terminated ANSI bytes; the empty text is a null address.
using HostText = char*;

#pragma pack(push, 1)
// The host's argument and result record: an 8-byte value field and the data-type code.
struct HostValue {
  union {
    uint8_t byteValue;
    int16_t shortValue;
    int32_t intValue;
    int64_t int64Value;
    float floatValue;
    double doubleValue;  // also the OLE Automation date of SDT_DATE_TIME
    int32_t boolValue;
    char* text;
    HostBytes* bytes;
    HostArray* array;
    void** objectBlock;    // a class value: address of the 4-byte data block
    char** textVariable;   // an output text variable: address of its slot
    int32_t* intVariable;  // an output integer variable
    uint8_t raw[8];
  };
  DataType type;
};
#pragma pack(pop)
static_assert(sizeof(HostValue) == 12, "the value record is 12 bytes on every target");

// Host callback and notify entry: (message, first, second) -> result. The parameters and the
// result are 32-bit on i686; on x86-64 they widen to pointer size so addresses pass whole.
using HostWord = intptr_t;
using HostParam = uintptr_t;
using NotifyFunction = HostWord(PRISK_STDCALL*)(int32_t message, HostParam first, HostParam second);

// Every command: (result record, argument count, first argument record).
using CommandFunction = void(PRISK_CDECL*)(HostValue* result, int32_t argCount, HostValue* args);

struct ArgInfo {
  const char* name;
  const char* explanation;
  int16_t bitmapIndex;
  int16_t bitmapCount;
  DataType type;
  int32_t defaultValue;
  uint32_t state;
};

struct CmdInfo {
  const char* name;
  const char* englishName;
  const char* explanation;
  int16_t category;
  uint16_t state;
  DataType result;
  uint16_t reserved;
  int16_t userLevel;
  int16_t bitmapIndex;
  int16_t bitmapCount;
  int32_t argCount;
  const ArgInfo* args;
};

struct LibDataTypeElement {
  DataType type;
  const void* arraySpec;
  const char* name;
  const char* englishName;
  const char* explanation;
  uint32_t state;
  int32_t value;
};

struct LibDataTypeInfo {
  const char* name;
  const char* englishName;
  const char* explanation;
  int32_t methodCount;
  const int32_t* methodIndexes;
  uint32_t state;
  uint32_t unitBitmapId;
  int32_t eventCount;
  const void* events;
  int32_t propertyCount;
  const void* properties;
  const void* interfaceFunction;
  int32_t memberCount;
  const LibDataTypeElement* members;
};

struct LibInfo {
  uint32_t formatVersion;
  const char* identity;
  int32_t majorVersion;
  int32_t minorVersion;
  int32_t buildNumber;
  int32_t requiredHostMajor;
  int32_t requiredHostMinor;
  int32_t requiredKernelMajor;
  int32_t requiredKernelMinor;
  const char* name;
  int32_t language;
  const char* description;
  uint32_t state;
  const char* author;
  const char* postalCode;
  const char* postalAddress;
  const char* telephone;
  const char* fax;
  const char* email;
  const char* homePage;
  const char* otherInfo;
  int32_t dataTypeCount;
  const LibDataTypeInfo* dataTypes;
  int32_t categoryCount;
  const char* categories;
  int32_t commandCount;
  const CmdInfo* commands;
  const CommandFunction* commandFunctions;
  const void* addInRunner;
  const void* addInList;
  NotifyFunction notify;
  const void* superTemplate;
  const void* superTemplateList;
  int32_t constantCount;
  const void* constants;
  const char* dependentFiles;
};

using GetNewInfFunction = const LibInfo*(PRISK_STDCALL*)();

inline constexpr uint32_t kLibFormatVersion = 20000101;
inline constexpr int32_t kCommandCount = 60;
inline constexpr int32_t kDataTypeCount = 9;
inline constexpr int32_t kCategoryCount = 4;

// Flags.
inline constexpr uint16_t CT_PLATFORM_WINDOWS = 0x8000;
inline constexpr uint16_t CT_HIDDEN = 0x0004;
inline constexpr uint16_t CT_ALLOW_APPEND_NEW_ARG = 0x0020;
inline constexpr uint16_t CT_RETURN_ARRAY_DATA = 0x0040;
inline constexpr uint16_t CT_IS_OBJ_COPY_CMD = 0x0080;
inline constexpr uint16_t CT_IS_OBJ_FREE_CMD = 0x0100;
inline constexpr uint16_t CT_IS_OBJ_CONSTURCT_CMD = 0x0200;
inline constexpr uint32_t AS_HAS_DEFAULT_VALUE = 0x1;
inline constexpr uint32_t AS_DEFAULT_VALUE_IS_EMPTY = 0x2;
inline constexpr uint32_t AS_RECEIVE_VAR = 0x4;
inline constexpr uint32_t LDT_IS_HIDED = 0x1;
inline constexpr uint32_t LDT_ENUM = 0x400000;
inline constexpr uint32_t LES_HAS_DEFAULT_VALUE = 0x1;

// Notify messages and host callback requests.
inline constexpr int32_t NL_SYS_NOTIFY_FUNCTION = 1;
inline constexpr int32_t NL_GET_CMD_FUNC_NAMES = 14;
inline constexpr int32_t NL_GET_NOTIFY_LIB_FUNC_NAME = 15;
inline constexpr int32_t NL_GET_DEPENDENT_LIBS = 16;
// Linux only, the stand-in for posting a window message to the host's thread: the calling
// thread's task queue, and a task posted to a queue (first: the queue, second: the address of a
// ThreadTaskPost that stays valid until the task has run). A task runs on the queue's thread
// while one of the library's waits pumps there. Windows uses real messages; the library answers
// -1 to both there.
inline constexpr int32_t NL_PRISK_CURRENT_THREAD_QUEUE = 0x5051;
inline constexpr int32_t NL_PRISK_POST_THREAD_TASK = 0x5052;
struct ThreadTaskPost {
  void(PRISK_CDECL* task)(void* context);
  void* context;
};
inline constexpr int32_t NRS_MALLOC = 2024;
inline constexpr int32_t NRS_MFREE = 2025;
inline constexpr int32_t NRS_RUNTIME_ERR = 2027;

#if defined(__i386__)
static_assert(sizeof(LibInfo) == 144);
static_assert(sizeof(CmdInfo) == 36);
static_assert(sizeof(ArgInfo) == 24);
static_assert(sizeof(LibDataTypeInfo) == 56);
static_assert(sizeof(LibDataTypeElement) == 28);
static_assert(offsetof(LibInfo, name) == 36);
static_assert(offsetof(LibInfo, dataTypeCount) == 84);
static_assert(offsetof(LibInfo, commandFunctions) == 108);
static_assert(offsetof(LibInfo, notify) == 120);
static_assert(offsetof(LibInfo, dependentFiles) == 140);
static_assert(offsetof(CmdInfo, category) == 12);
static_assert(offsetof(CmdInfo, result) == 16);
static_assert(offsetof(CmdInfo, userLevel) == 22);
static_assert(offsetof(CmdInfo, argCount) == 28);
static_assert(offsetof(ArgInfo, type) == 12);
static_assert(offsetof(ArgInfo, state) == 20);
static_assert(offsetof(LibDataTypeInfo, state) == 20);
static_assert(offsetof(LibDataTypeInfo, memberCount) == 48);
static_assert(offsetof(LibDataTypeElement, value) == 24);
static_assert(offsetof(HostValue, type) == 8);
static_assert(sizeof(HostArray) == 12 && offsetof(HostArray, elements) == 8);
#endif

}  // namespace prisk
