// Host callback, host memory and the result builders.
#include "host/host_calls.h"

#include <atomic>
#include <cstring>

#include "platform/memory.h"

namespace prisk {
namespace {

// The only state the library keeps between calls. Written by notify message 1 before any
// command runs, read afterwards. Atomic: a host may send the notify again (with the same
// callback) while commands run on other threads.
std::atomic<NotifyFunction> g_hostCallback{nullptr};

}  // namespace

void SetHostCallback(NotifyFunction callback) {
  g_hostCallback.store(callback, std::memory_order_release);
}

HostWord CallHost(int32_t message, HostParam first, HostParam second) {
  const NotifyFunction callback = g_hostCallback.load(std::memory_order_acquire);
  if (callback == nullptr) return 0;
  return callback(message, first, second);
}

void* HostAlloc(int32_t size) {
  void* block = reinterpret_cast<void*>(CallHost(NRS_MALLOC, static_cast<HostParam>(size), 0));
  // A result block is filled front to back right after this. When it is large, its fresh pages
  // cost more than the work that fills them (one fault per 4 KB); large pages make them few.
  if (block != nullptr && static_cast<size_t>(size) >= platform::kLargeBlockSize) {
    platform::AdviseLargeBlock(block, static_cast<size_t>(size));
  }
  return block;
}

void HostFree(void* block) { CallHost(NRS_MFREE, reinterpret_cast<HostParam>(block), 0); }

void HostRuntimeError(const char* text) {
  CallHost(NRS_RUNTIME_ERR, reinterpret_cast<HostParam>(text), 0);
}

HostText MakeHostText(const char* text) {
  if (text == nullptr || *text == '\0') return nullptr;
  return MakeHostTextN(text, static_cast<int32_t>(std::strlen(text)));
}

HostText MakeHostText(std::string_view text) {
  // Like the NUL-terminated form: the host's text ends at the first NUL.
  size_t end = text.find('\0');
  if (end != std::string_view::npos) text = text.substr(0, end);
  if (text.empty() || text.size() > 0x7FFFFFFEu) return nullptr;
  return MakeHostTextN(text.data(), static_cast<int32_t>(text.size()));
}

HostText MakeHostTextN(const void* data, int32_t length) {
  if (data == nullptr || length < 1 || length == INT32_MAX) return nullptr;
  auto* block = static_cast<char*>(HostAlloc(length + 1));
  if (block == nullptr) return nullptr;
  std::memcpy(block, data, static_cast<size_t>(length));
  block[length] = '\0';
  return block;
}

HostBytes* MakeHostBytes(const void* data, int32_t length) {
  if (data == nullptr || length <= 0 || length > INT32_MAX - kHostBytesHeader) return nullptr;
  auto* block = static_cast<HostBytes*>(HostAlloc(length + kHostBytesHeader));
  if (block == nullptr) return nullptr;
  block->dimensions = 1;
  block->length = length;
  std::memcpy(block->data, data, static_cast<size_t>(length));
  return block;
}

HostText AdoptHostText(char* block, int32_t length, bool keep) {
  if (keep) {
    block[length] = '\0';
    return block;
  }
  HostText moved = MakeHostTextN(block, length);
  HostFree(block);
  return moved;
}

HostBytes* AdoptHostBytes(HostBytes* block, int32_t length, bool keep) {
  if (keep) {
    block->dimensions = 1;
    block->length = length;
    return block;
  }
  HostBytes* moved = MakeHostBytes(block->data, length);
  HostFree(block);
  return moved;
}

HostArray* MakeHostArray(int32_t count) {
  if (count < 0) count = 0;
  constexpr int32_t kElement = static_cast<int32_t>(sizeof(uintptr_t));
  if (count > (INT32_MAX - kHostArrayHeader) / kElement) return nullptr;
  auto* block = static_cast<HostArray*>(HostAlloc(count * kElement + kHostArrayHeader));
  if (block == nullptr) return nullptr;
  block->dimensions = 1;
  block->count = count;
  return block;
}

void SetOutputText(const HostValue& arg, const char* text) {
  SetOutputText(arg, text == nullptr ? std::string_view() : std::string_view(text));
}

void SetOutputText(const HostValue& arg, std::string_view text) {
  if (arg.type == _SDT_NULL) return;
  char** slot = arg.textVariable;
  if (slot == nullptr) return;
  if (*slot != nullptr) HostFree(*slot);
  *slot = MakeHostText(text);
}

std::optional<ByteView> ReadTextOrBytes(const HostValue& arg) {
  if (arg.type == SDT_TEXT) {
    if (arg.text == nullptr) return std::nullopt;
    return ByteView{reinterpret_cast<const uint8_t*>(arg.text),
                    static_cast<int32_t>(std::strlen(arg.text))};
  }
  if (arg.type == SDT_BIN) {
    if (arg.bytes == nullptr || arg.bytes->length <= 0) return std::nullopt;
    return ByteView{arg.bytes->data, arg.bytes->length};
  }
  return std::nullopt;
}

std::string_view ReadText(const HostValue& arg) {
  if (arg.text == nullptr) return {};
  return std::string_view(arg.text);
}

ByteView ReadBytes(const HostValue& arg) {
  if (arg.bytes == nullptr || arg.bytes->length <= 0) return {nullptr, 0};
  return {arg.bytes->data, arg.bytes->length};
}

}  // namespace prisk
