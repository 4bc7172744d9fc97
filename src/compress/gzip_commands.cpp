// The GZip commands: 澄砾GZIP压缩 and 澄砾GZIP解压 over the in-memory codec.
#include <cstdint>
#include <utility>

#include "compress/gzip_codec.h"
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"

namespace prisk::commands {
namespace {

// The byte set argument; no data for a null or empty one (the command then gives null).
ByteView InputBytes(int32_t argCount, const HostValue* args) {
  if (argCount < 1 || args == nullptr) return {nullptr, 0};
  return ReadBytes(args[0]);
}

// Null for an empty codec output and for one too long for a byte set.
HostBytes* CopyToHostBytes(const ByteBuffer& output) {
  if (output.empty() || output.size() > static_cast<size_t>(INT32_MAX - kHostBytesHeader)) {
    return nullptr;
  }
  return MakeHostBytes(output.data(), static_cast<int32_t>(output.size()));
}

// Gives back the host block the output has just moved out of.
void FreeHostBlock(void* slot) {
  auto** block = static_cast<HostBytes**>(slot);
  HostFree(*block);
  *block = nullptr;
}

// When the input states the length of its data, the data is inflated straight into a host
// byte set of that length (and one byte more, to tell data that stops there from data that
// goes on): no second buffer of the whole result, no copy of it and none of the page faults of
// writing it twice. Longer data moves out of the block, which goes back to the host at once, so
// that no more memory is held than without it; data of any other length ends in the usual copy.
HostBytes* DecompressToHostBytes(const ByteView& input) {
  const size_t stated = GzipStatedLength(input.data, input.length);
  HostBytes* block = nullptr;
  ByteBuffer room;
  if (stated > 0 && stated <= kGzipOutputLimit &&
      stated < static_cast<size_t>(INT32_MAX - kHostBytesHeader)) {
    block = static_cast<HostBytes*>(HostAlloc(static_cast<int32_t>(stated) + 1 + kHostBytesHeader));
    if (block != nullptr) {
      room = ByteBuffer::Borrowing(block->data, stated + 1, &FreeHostBlock, &block);
    }
  }
  ByteBuffer output = GzipDecompressBuffer(input.data, input.length, std::move(room));
  if (output.borrowed() && output.size() == stated) {
    return AdoptHostBytes(block, static_cast<int32_t>(stated), true);
  }
  HostBytes* copy = CopyToHostBytes(output);
  if (block != nullptr) HostFree(block);  // after the copy: the output may still lie in it
  return copy;
}

}  // namespace

PRISK_DEFINE_COMMAND(PriskGZipCompress) {
  ByteView input = InputBytes(argCount, args);
  if (input.data == nullptr || input.length <= 0) return;
  result->bytes = CopyToHostBytes(GzipCompressBuffer(input.data, input.length));
}

PRISK_DEFINE_COMMAND(PriskGZipDecompress) {
  ByteView input = InputBytes(argCount, args);
  if (input.data == nullptr || input.length <= 0) return;
  result->bytes = DecompressToHostBytes(input);
}

}  // namespace prisk::commands
