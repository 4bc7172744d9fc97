// The fake library: descriptor, recording commands and a tiny class.
#include "fake_library.h"

#include <array>
#include <cstring>
#include <utility>

namespace fake {
namespace {

using namespace prisk;

// Plays the library side of the host interface inside the test process, with g_library as the
// single state shared by the commands, the notify function and the tests. Attach resets that state
// and gives kInfo to the host, which hands its callback to Notify; HostAlloc, HostFree and
// HostText go through that callback and so work only after it has arrived. A command call enters
// Command<N>, is recorded, and then goes either to the built-in class code or to the behaviour a
// test has set.
Library g_library;

struct FakeObject {
  int value = 0;
};

// Copies the arguments before the command acts on them, so a test sees what the host passed even
// if the command then frees or replaces it. Each record adds one entry to all three vectors, which
// keeps their indexes in step.
void Record(int index, int32_t count, HostValue* args) {
  Call call{index, count, {}, {}, {}};
  for (int32_t i = 0; i < count; ++i) {
    const HostValue& v = args[i];
    Seen seen{v.type, 0, nullptr, 0};
    std::memcpy(&seen.value, v.raw, sizeof(seen.value));
    std::memcpy(&seen.address, v.raw, sizeof(seen.address));
    // The same field read a third way: an int of -2 shows as 0xFFFFFFFE in value and as -2 here.
    std::memcpy(&seen.int32, v.raw, sizeof(seen.int32));
    call.records.push_back(seen);
    std::string bytes;
    if (v.type == SDT_TEXT && v.text != nullptr) bytes = v.text;
    if (v.type == SDT_BIN && v.bytes != nullptr) {
      // The length comes from the block, so zero bytes inside a byte set survive; a text above
      // ends at its first NUL.
      bytes.assign(reinterpret_cast<const char*>(v.bytes->data), v.bytes->length);
    }
    call.texts.push_back(bytes);
    // objectBlock is the address of the variable's data block, so one dereference gives the object
    // pointer held at the time of the call. Other types get a null to keep the indexes aligned.
    call.blockContents.push_back(
        v.type == SDT_PRISK_JSON && v.objectBlock != nullptr ? *v.objectBlock : nullptr);
  }
  g_library.calls.push_back(std::move(call));
}

// The class's own behaviour, as a well-behaved library implements it.
void ClassCommand(int index, HostValue* args) {
  // The first record is the variable being built, freed or copied into; its block holds the
  // FakeObject pointer.
  void** block = args[0].objectBlock;
  if (index == kStruct) {
    *block = new FakeObject();
    ++g_library.liveObjects;
  } else if (index == kRelease) {
    // An empty block is accepted, and the block is cleared after the delete, so a second release
    // does nothing.
    if (*block != nullptr) {
      delete static_cast<FakeObject*>(*block);
      --g_library.liveObjects;
      *block = nullptr;
    }
  } else if (index == kCopy) {
    void* source = *args[1].objectBlock;
    if (source == nullptr) return;
    // Under either convention the destination ends with an object of its own.
    auto* copy = new FakeObject(*static_cast<FakeObject*>(source));
    // If the host already copied the pointer across, destination and source hold the same object,
    // and deleting it would destroy the source's. Only a different, older object is deleted; the
    // live count then stays level (-1, +1), and otherwise rises by one.
    if (*block != nullptr && *block != source) {
      delete static_cast<FakeObject*>(*block);
      --g_library.liveObjects;
    }
    *block = copy;
    ++g_library.liveObjects;
  }
}

// The host calls every command with the same signature, which carries no index, so each index gets
// a function of its own with N compiled in.
template <int N>
void PRISK_CDECL Command(HostValue* result, int32_t count, HostValue* args) {
  Record(N, count, args);
  if (N == kStruct || N == kRelease || N == kCopy) {
    ClassCommand(N, args);
    // Class commands end here and do not reach the behaviour a test has set.
    return;
  }
  // Calling an empty std::function throws, so without a behaviour the result is left as the host
  // prepared it.
  if (g_library.behaviour) g_library.behaviour(N, result, count, args);
}

template <int... N>
constexpr std::array<CommandFunction, sizeof...(N)> MakeFunctions(
    std::integer_sequence<int, N...>) {
  // The sequence expands in order from 0, which puts Command<i> at index i, matching kCommands.
  return {&Command<N>...};
}
const std::array<CommandFunction, kCommandCount> kFunctions =
    MakeFunctions(std::make_integer_sequence<int, kCommandCount>());

// Only the first name is given; the remaining entries are null pointers.
const char* const kFunctionNames[kCommandCount] = {"Fake_EchoText"};

HostWord PRISK_STDCALL Notify(int32_t message, HostParam first, HostParam /*second*/) {
  switch (message) {
    case NL_SYS_NOTIFY_FUNCTION:
      // Kept for the allocation helpers below, which call it without a null check.
      g_library.callback = reinterpret_cast<NotifyFunction>(first);
      return 0;
    case NL_GET_CMD_FUNC_NAMES:
      return reinterpret_cast<HostWord>(kFunctionNames);
    case NL_GET_NOTIFY_LIB_FUNC_NAME:
      return reinterpret_cast<HostWord>("Fake_Notify");
    default:
      return -1;
  }
}

const ArgInfo kEchoArgs[] = {
    {"\xCE\xC4\xB1\xBE", "", 0, 0, SDT_TEXT, 0, 0},                          // 文本
    {"\xB4\xCE\xCA\xFD", "", 0, 0, SDT_INT, 8, AS_HAS_DEFAULT_VALUE},        // 次数
    {"\xBF\xAA\xB9\xD8", "", 0, 0, SDT_BOOL, 0, AS_DEFAULT_VALUE_IS_EMPTY},  // 开关
};
const ArgInfo kAnyArg[] = {{"\xCA\xFD\xBE\xDD", "", 0, 0, _SDT_ALL, 0, 0}};  // 数据
const ArgInfo kOutputArgs[] = {
    {"\xB7\xB5\xBB\xD8\xCE\xC4\xB1\xBE", "", 0, 0, SDT_TEXT, 0, 0x6},  // 返回文本
    {"\xCE\xBB\xD6\xC3", "", 0, 0, SDT_INT, 0, 0x6},                   // 位置
};
const ArgInfo kTextArg[] = {{"\xCE\xC4\xB1\xBE", "", 0, 0, SDT_TEXT, 0, 0}};          // 文本
const ArgInfo kObjectArg[] = {{"\xB6\xD4\xCF\xF3", "", 0, 0, SDT_PRISK_JSON, 0, 0}};  // 对象
const ArgInfo kIntArg[] = {{"\xCA\xFD\xD6\xB5", "", 0, 0, SDT_INT, 0, 0}};            // 数值

// Fills the fields that are alike for all fake commands, so the table shows only what differs.
// Class commands are listed with category -1.
constexpr CmdInfo Cmd(const char* name, const char* english, int16_t category, uint16_t state,
                      DataType result, int32_t argCount = 0, const ArgInfo* args = nullptr) {
  return {name, english, "", category, state, result, 0, 1, 0, 0, argCount, args};
}

// Positions must equal the Command enum. The five empty entries hold indexes 13 to 17, so that
// Struct lands on 18.
const CmdInfo kCommands[kCommandCount] = {
    Cmd("\xBB\xD8\xCF\xD4", "EchoText", 1, 0x8000, SDT_TEXT, 3, kEchoArgs),  // 回显
    Cmd("Bytes", "Bytes", 1, 0x8000, SDT_BIN),
    Cmd("Any", "Any", 1, 0x8000, _SDT_NULL, 1, kAnyArg),
    Cmd("TextArray", "TextArray", 1, 0x8040, SDT_TEXT),
    Cmd("Outputs", "Outputs", 1, 0x8000, _SDT_NULL, 2, kOutputArgs),
    Cmd("StaticText", "StaticText", 1, 0x8000, SDT_TEXT),
    Cmd("FreesArg", "FreesArg", 1, 0x8000, _SDT_NULL, 1, kTextArg),
    Cmd("Int64", "Int64", 1, 0x8000, SDT_INT64),
    Cmd("Double", "Double", 1, 0x8000, SDT_DOUBLE),
    Cmd("Date", "Date", 1, 0x8000, SDT_DATE_TIME),
    Cmd("Bool", "Bool", 1, 0x8000, SDT_BOOL),
    Cmd("NewObject", "NewObject", 1, 0x8000, SDT_PRISK_JSON),
    Cmd("Append", "Append", 1, 0x8020, _SDT_NULL, 1, kAnyArg),
    {},
    {},
    {},
    {},
    {},
    Cmd("\xB9\xB9\xD4\xEC", "Struct", -1, 0x0204, _SDT_NULL),                     // 构造
    Cmd("\xCE\xF6\xB9\xB9", "Release", -1, 0x0104, _SDT_NULL),                    // 析构
    Cmd("\xB8\xB4\xD6\xC6", "CopyObject", -1, 0x0084, _SDT_NULL, 1, kObjectArg),  // 复制
    Cmd("Method", "Method", -1, 0x8000, SDT_INT, 1, kIntArg),
};

const LibDataTypeInfo kDataTypes[kDataTypeCount] = {};

// Initialised by position, so the order must follow the fields of LibInfo. The category names are
// separate literals because a digit straight after \0 would be read as part of the octal escape.
const LibInfo kInfo = {kLibFormatVersion,
                       "fake",
                       1,
                       0,
                       0,
                       3,
                       0,
                       3,
                       0,
                       "Fake",
                       1,
                       "",
                       0,
                       "",
                       "",
                       "",
                       "",
                       "",
                       "",
                       "",
                       "",
                       kDataTypeCount,
                       kDataTypes,
                       kCategoryCount,
                       "0000A\0"
                       "0000B\0"
                       "0000C\0"
                       "0000D\0",
                       kCommandCount,
                       kCommands,
                       kFunctions.data(),
                       nullptr,
                       nullptr,
                       &Notify,
                       nullptr,
                       nullptr,
                       0,
                       nullptr,
                       nullptr};

}  // namespace

Library& State() { return g_library; }

std::unique_ptr<eplhost::Host> Attach() {
  // The reset must come before Host::Attach: the host hands its callback over while attaching, and
  // clearing it afterwards would lose it.
  g_library.calls.clear();
  g_library.behaviour = nullptr;
  g_library.callback = nullptr;
  g_library.liveObjects = 0;
  std::string error;
  return eplhost::Host::Attach(&kInfo, error);
}

void* HostAlloc(int32_t size) {
  return reinterpret_cast<void*>(g_library.callback(NRS_MALLOC, static_cast<HostParam>(size), 0));
}

void HostFree(void* block) { g_library.callback(NRS_MFREE, reinterpret_cast<HostParam>(block), 0); }

// Copies the text with its terminating NUL into a host block. The block belongs to whoever
// receives it: the host when it is stored as a result, otherwise the caller, who must use
// HostFree.
char* HostText(const std::string& text) {
  char* block = static_cast<char*>(HostAlloc(static_cast<int32_t>(text.size()) + 1));
  std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

}  // namespace fake
