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
void RunByteSetCodec(HostValue* result, int32_t argCount, HostValue* args, Codec codec) {
  RunGuarded(result, [&] {
    result->bytes = nullptr;
    if (argCount < 1 || args == nullptr) return;
    ByteView input = ReadBytes(args[0]);
    if (input.data == nullptr || input.length <= 0) return;
    ByteBuffer output = codec(input.data, input.length);
    if (output.empty() || output.size() > static_cast<size_t>(INT32_MAX - kHostBytesHeader)) {
      return;
    }
    result->bytes = MakeHostBytes(output.data(), static_cast<int32_t>(output.size()));
  });
}

}  // namespace

PRISK_COMMAND(PriskGZipCompress) {
  RunByteSetCodec(result, argCount, args,
                  [](const uint8_t* data, int32_t length) { return GzipCompressBuffer(data, length); });
}

PRISK_COMMAND(PriskGZipDecompress) {
  RunByteSetCodec(result, argCount, args, [](const uint8_t* data, int32_t length) {
    return GzipDecompressBuffer(data, length);
  });
}

}  // namespace prisk::commands
