// The gzip anchor: zlib called directly with the codec's settings (raw deflate at level -1,
// method 8, window bits -15, memory level 8, strategy 0; raw inflate), the gzip header and
// trailer written and checked by hand, into one output block of the right size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace bench {

// A gzip member of `data`; `size` receives its length.
std::unique_ptr<uint8_t[]> ZlibGzip(const std::string& data, size_t& size);
// The size a member's trailer states.
uint32_t GzipSize(const std::string& member);
// Decompresses a member and checks its CRC-32; the decompressed length, or 0 on any fault.
size_t ZlibGunzip(const std::string& member);
// The same into `room` bytes at `out` (the stated length and one byte more).
size_t ZlibGunzipInto(const std::string& member, uint8_t* out, size_t room);

}  // namespace bench
