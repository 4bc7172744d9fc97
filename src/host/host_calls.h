// The library's only way into the host: the stored callback, host memory, the result builders
// and the readers of output variables and any-type arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/abi.h"

namespace prisk {

// Stores the callback the host hands over with notify message 1 (replacing any earlier one).
void SetHostCallback(NotifyFunction callback);

// Calls the stored callback; returns 0 and calls nothing when none is stored yet.
HostWord CallHost(int32_t message, HostParam first, HostParam second);
void* HostAlloc(int32_t size);
void HostFree(void* block);
void HostRuntimeError(const char* text);

// Result builders. Each returns null (and allocates nothing) for empty input or when the host
// gives no memory.
HostText MakeHostText(const char* text);
HostText MakeHostText(std::string_view text);
HostText MakeHostTextN(const void* data, int32_t length);
HostBytes* MakeHostBytes(const void* data, int32_t length);
// A result written in place into a block from HostAlloc (room for `length` bytes and the NUL of
// a text, or `length` bytes after a byte set's header): with `keep` the block is finished and
// becomes the result; otherwise the result moves to a block of its own size (none when it is
// empty) and the first block goes back to the host.
HostText AdoptHostText(char* block, int32_t length, bool keep);
HostBytes* AdoptHostBytes(HostBytes* block, int32_t length, bool keep);
HostArray* MakeHostArray(int32_t count);

// Writes a text into a text output variable, releasing the text it held; does nothing at all
// for an omitted argument (data type 0).
void SetOutputText(const HostValue& arg, const char* text);
void SetOutputText(const HostValue& arg, std::string_view text);

struct ByteView {
  const uint8_t* data;
  int32_t length;
};

// An any-type argument that takes a text or a byte set: a text gives its bytes up to the NUL
// (no data for a null text), a byte set its bytes when it has any; every other type no data.
std::optional<ByteView> ReadTextOrBytes(const HostValue& arg);

// Plain argument readers: the value field, whatever the data type says.
std::string_view ReadText(const HostValue& arg);  // null reads as the empty text
ByteView ReadBytes(const HostValue& arg);         // null or length <= 0 reads as empty
inline int32_t ReadInt(const HostValue& arg) { return arg.intValue; }
inline int64_t ReadInt64(const HostValue& arg) { return arg.int64Value; }
inline double ReadDouble(const HostValue& arg) { return arg.doubleValue; }
inline bool ReadBool(const HostValue& arg) { return arg.boolValue != 0; }

}  // namespace prisk
