// The GZip commands: 澄砾GZIP压缩 and 澄砾GZIP解压 over the in-memory codec.
#include <cstdint>

#include "compress/gzip_codec.h"
#include "host/command_guard.h"
#include "host/commands.h"
#include "host/host_calls.h"

namespace prisk::commands {
namespace {

// A null or empty byte set gives null, and so does an empty codec output or one too long for
// a byte set.
template <class Codec>
HostBytes* ByteSetThroughCodec(int32_t argCount, const HostValue* args, Codec codec) {
  if (argCount < 1 || args == nullptr) return nullptr;
  ByteView input = ReadBytes(args[0]);
  if (input.data == nullptr || input.length <= 0) return nullptr;
  ByteBuffer output = codec(input.data, input.length);
  if (output.empty() || output.size() > static_cast<size_t>(INT32_MAX - kHostBytesHeader)) {
    return nullptr;
  }
  return MakeHostBytes(output.data(), static_cast<int32_t>(output.size()));
}

}  // namespace

PRISK_DEFINE_COMMAND(PriskGZipCompress) {
  result->bytes = ByteSetThroughCodec(argCount, args, [](const uint8_t* data, int32_t length) {
    return GzipCompressBuffer(data, length);
  });
}

PRISK_DEFINE_COMMAND(PriskGZipDecompress) {
  result->bytes = ByteSetThroughCodec(argCount, args, [](const uint8_t* data, int32_t length) {
    return GzipDecompressBuffer(data, length);
  });
}

}  // namespace prisk::commands
