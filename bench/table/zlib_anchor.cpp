/*
 * Builds a gzip member as a 10-byte header, raw deflate data and an 8-byte trailer, and reads one
 * back by the same fixed offsets. ZlibGunzip sizes its block from the trailer, then leaves
 * inflating and the CRC check to ZlibGunzipInto.
 */
#include "zlib_anchor.h"

#include <zlib.h>

#include <cstring>

namespace bench {

std::unique_ptr<uint8_t[]> ZlibGzip(const std::string& data, size_t& size) {
  z_stream z{};
  deflateInit2(&z, -1, 8, -15, 8, 0);
  // The 18 covers header and trailer; the bound leaves room for deflate to finish in one call.
  size_t bound = deflateBound(&z, static_cast<uLong>(data.size())) + 18;
  std::unique_ptr<uint8_t[]> out(new uint8_t[bound]);
  std::memcpy(out.get(), "\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B", 10);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.get() + 10;
  z.avail_out = static_cast<uInt>(bound - 18);
  deflate(&z, Z_FINISH);
  uint32_t crc =
      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), z.total_in));
  uint32_t isize = static_cast<uint32_t>(data.size());
  // With 5 deflate bytes, the CRC goes at 15, the length at 19, and the member is 23 bytes long.
  std::memcpy(out.get() + 10 + z.total_out, &crc, 4);
  std::memcpy(out.get() + 14 + z.total_out, &isize, 4);
  size = 18 + z.total_out;
  deflateEnd(&z);
  return out;
}

uint32_t GzipSize(const std::string& member) {
  uint32_t isize;
  std::memcpy(&isize, member.data() + member.size() - 4, 4);
  return isize;
}

size_t ZlibGunzip(const std::string& member) {
  const size_t size = GzipSize(member);
  std::unique_ptr<uint8_t[]> out(new uint8_t[size + 1]);
  return ZlibGunzipInto(member, out.get(), size + 1);
}

size_t ZlibGunzipInto(const std::string& member, uint8_t* out, size_t room) {
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data())) + 10;
  // The trailer stays in the input count, but raw deflate marks its own end, so inflate stops
  // before it.
  z.avail_in = static_cast<uInt>(member.size() - 10);
  z.next_out = out;
  z.avail_out = static_cast<uInt>(room);
  int rc = inflate(&z, Z_NO_FLUSH);
  uint32_t crc = static_cast<uint32_t>(crc32(0, out, z.total_out));
  size_t n = z.total_out;
  inflateEnd(&z);
  // Output that overruns the room never reaches the stream end, so it gives 0, as does a valid
  // empty member.
  if (rc != Z_STREAM_END || std::memcmp(&crc, member.data() + member.size() - 8, 4) != 0) return 0;
  return n;
}

}  // namespace bench
