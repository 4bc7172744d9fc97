// Fuzz target: the lenient gzip reader on any bytes (output capped so that a bomb ends quickly),
// its whole-member path (libdeflate) held to zlib's stream alone, and compress-then-decompress
// giving the bytes back.
#include <cstring>
#include <memory>

#include "compress/gzip_codec.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  constexpr size_t kLimit = size_t{4} << 20;
  // An exact-size block, so that a read past the input is caught.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(exact.get(), data, size);
  const prisk::ByteBuffer out =
      prisk::GzipDecompressBuffer(exact.get(), static_cast<int32_t>(size), kLimit);
  Check(out.size() <= kLimit, "output within the limit");
  // zlib's stream alone gives the same bytes, on the input and on the input as the deflate
  // data of a member (the header put before it), which takes every input into the inflaters.
  // They part on one kind of member only: deflate data that breaks the format in a way
  // libdeflate reads and zlib refuses (the fuzzer finds them, and fits the CRC-32 to
  // libdeflate's reading). There zlib stops at the fault, so its bytes are the start of the
  // whole-member path's, or the longer reading passed the cap and gave nothing.
  auto sameOnBothPaths = [&](const uint8_t* input, size_t length, const prisk::ByteBuffer* whole) {
    const prisk::ByteBuffer mine =
        whole != nullptr ? prisk::ByteBuffer()
                         : prisk::GzipDecompressBuffer(input, static_cast<int32_t>(length), kLimit);
    const prisk::ByteBuffer& first = whole != nullptr ? *whole : mine;
    const prisk::ByteBuffer steps =
        prisk::GzipDecompressBuffer(input, static_cast<int32_t>(length), prisk::ByteBuffer(),
                                    kLimit, prisk::GzipInflater::kZlibSteps);
    const bool same =
        steps.size() == first.size() &&
        (first.empty() || std::memcmp(steps.data(), first.data(), first.size()) == 0);
    const bool zlibStopsEarlier =
        steps.size() < first.size() &&
        (steps.empty() || std::memcmp(steps.data(), first.data(), steps.size()) == 0);
    Check(same || zlibStopsEarlier || first.empty(),
          "whole members and zlib's steps give the same bytes");
  };
  sameOnBothPaths(exact.get(), size, &out);
  std::unique_ptr<uint8_t[]> member(new uint8_t[size + 10]);
  static constexpr uint8_t kHeader[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0x0B};
  std::memcpy(member.get(), kHeader, sizeof kHeader);
  if (size > 0) std::memcpy(member.get() + 10, data, size);
  sameOnBothPaths(member.get(), size + 10, nullptr);
  // The lone byte 1F is the one input outside a member that gives nothing.
  if ((size < 2 || data[0] != 0x1F || data[1] != 0x8B) && !(size == 1 && data[0] == 0x1F)) {
    Check(out.size() == size && (size == 0 || std::memcmp(out.data(), data, size) == 0),
          "non-gzip input comes back unchanged");
  }

  // Written into room of the stated length and one byte more, as the decompress command lends
  // its host block: the same bytes, whether they fit the room or move out of it.
  const size_t stated = prisk::GzipStatedLength(exact.get(), static_cast<int32_t>(size));
  if (stated > 0 && stated <= kLimit) {
    std::unique_ptr<uint8_t[]> room(new uint8_t[stated + 1]);
    const prisk::ByteBuffer lent =
        prisk::GzipDecompressBuffer(exact.get(), static_cast<int32_t>(size),
                                    prisk::ByteBuffer::Borrowing(room.get(), stated + 1), kLimit);
    Check(lent.size() == out.size() &&
              (out.empty() || std::memcmp(lent.data(), out.data(), out.size()) == 0),
          "lent room gives the same bytes");
    Check(!lent.borrowed() || lent.data() == room.get(), "borrowed data lies in the room");
  }

  const prisk::ByteBuffer packed =
      prisk::GzipCompressBuffer(exact.get(), static_cast<int32_t>(size));
  const prisk::ByteBuffer back =
      prisk::GzipDecompressBuffer(packed.data(), static_cast<int32_t>(packed.size()));
  Check(back.size() == size && (size == 0 || std::memcmp(back.data(), data, size) == 0),
        "decompress(compress(x)) == x");
  return 0;
}
