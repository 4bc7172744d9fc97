// GzipCompressBuffer: one gzip member around zlib's raw deflate stream.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "compress/gzip_codec.h"

namespace prisk {
namespace {

// Magic, method 8, no flags, time 0, extra flags 0, operating system 11 (NTFS). A fixed
// header keeps the output of equal data equal, whenever and wherever it was made.
constexpr uint8_t kMemberHeader[10] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B};
constexpr size_t kTrailerSize = 8;
constexpr size_t kMinimumRoom = 4096;

struct DeflateStream {
  z_stream stream{};
  bool open = false;
  ~DeflateStream() {
    if (open) deflateEnd(&stream);
  }
};

bool AppendLittleEndian32(ByteBuffer& out, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return out.Append(bytes, sizeof bytes, SIZE_MAX);
}

}  // namespace

ByteBuffer GzipCompressBuffer(const void* data, int32_t length) {
  if (data == nullptr) return {};
  const auto inputLength = static_cast<uInt>(length < 0 ? 0 : length);
  const auto* input = static_cast<const Bytef*>(data);

  DeflateStream z;
  if (deflateInit2(&z.stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  z.open = true;

  // deflate writes straight into the buffer's spare room. The first guess is a quarter of the
  // input, which typical data fits, and never more than the worst case, so that data that
  // hardly compresses grows a few times and data that compresses well costs little memory.
  const size_t worstCase =
      deflateBound(&z.stream, inputLength) + sizeof kMemberHeader + kTrailerSize;
  ByteBuffer out;
  if (!out.Reserve(std::min<size_t>(worstCase, 16384 + inputLength / 4)) ||
      !out.Append(kMemberHeader, sizeof kMemberHeader, SIZE_MAX)) {
    return {};
  }

  z.stream.next_in = const_cast<Bytef*>(input);
  z.stream.avail_in = inputLength;
  // All input without flushing, then finish. The compressed bytes depend on the flush sequence
  // (not on how much output room each call has), so this sequence is part of the format.
  int flush = Z_NO_FLUSH;
  int status = Z_OK;
  for (;;) {
    if (flush == Z_NO_FLUSH && z.stream.avail_in == 0) flush = Z_FINISH;
    if (out.spareSize() == 0 && !out.GrowSpare(kMinimumRoom, SIZE_MAX)) return {};
    const auto room = static_cast<uInt>(std::min<size_t>(out.spareSize(), UINT_MAX));
    z.stream.next_out = out.spare();
    z.stream.avail_out = room;
    status = deflate(&z.stream, flush);
    out.Commit(room - z.stream.avail_out);
    if (status != Z_OK) break;
  }
  if (status != Z_STREAM_END) return out;

  if (!AppendLittleEndian32(out, static_cast<uint32_t>(crc32(0, input, inputLength))) ||
      !AppendLittleEndian32(out, static_cast<uint32_t>(inputLength))) {
    return {};
  }
  return out;
}

}  // namespace prisk
