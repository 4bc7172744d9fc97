// The reader's whole-member path (libdeflate, zlib taking over what it refuses) held to zlib's
// stream alone: the same bytes and the same allocations, in the same order, on generated
// members across the boundaries that matter (payload lengths around libdeflate's and the
// reader's block sizes, the output cap, the lent room), lying stated lengths, corrupt CRCs,
// members in a row, trailing bytes and inputs cut at every offset. On a member cut short,
// libdeflate reads the missing end as zero bits before it gives up, which may take the output
// past a block that zlib's shorter output still fits: there it may ask for more (the next
// doublings, for at most 64 zero bits' worth of 258-byte copies), and the bytes stay the same,
// also when such a block is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compress/byte_buffer.h"
#include "compress/gzip_codec.h"
#include "gzip_test_util.h"

namespace {

using namespace gzip_test;
using prisk::ByteBuffer;
using prisk::GzipInflater;

std::vector<size_t>* requests = nullptr;
size_t ceiling = SIZE_MAX;

void* RecordingRealloc(void* block, size_t size) {
  if (requests != nullptr) requests->push_back(size);
  return size > ceiling ? nullptr : std::realloc(block, size);
}

struct Outcome {
  std::string bytes;
  std::vector<size_t> requests;
  bool borrowed = false;
};

// One run of the reader; `lend` gives it room of the stated length and one byte more, as the
// decompress command lends its host block.
Outcome Inflate(const std::string& input, size_t limit, bool lend, GzipInflater inflater) {
  Outcome o;
  std::vector<uint8_t> room;
  ByteBuffer output;
  if (lend) {
    const size_t stated = prisk::GzipStatedLength(input.data(), static_cast<int32_t>(input.size()));
    room.resize(stated + 1);
    output = ByteBuffer::Borrowing(room.data(), room.size());
  }
  requests = &o.requests;
  ByteBuffer out = prisk::GzipDecompressBuffer(input.data(), static_cast<int32_t>(input.size()),
                                               std::move(output), limit, inflater);
  requests = nullptr;
  o.bytes = ToString(out);
  o.borrowed = out.borrowed();
  return o;
}

class GzipWholeMemberTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = ByteBuffer::SetReallocFunction(&RecordingRealloc); }
  void TearDown() override {
    ByteBuffer::SetReallocFunction(previous_);
    ceiling = SIZE_MAX;
  }

  // Both paths, with and without lent room; `what` names the case in a failure. `cut`: the
  // input may end inside a member (or break the format), so more blocks may be asked for.
  static void ExpectSame(const std::string& input, const std::string& what,
                         size_t limit = prisk::kGzipOutputLimit, bool cut = false) {
    for (bool lend : {false, true}) {
      const std::string where = what + (lend ? ", lent room" : "");
      const Outcome whole = Inflate(input, limit, lend, GzipInflater::kWholeMembers);
      const Outcome steps = Inflate(input, limit, lend, GzipInflater::kZlibSteps);
      ASSERT_EQ(whole.bytes.size(), steps.bytes.size()) << where;
      ASSERT_TRUE(whole.bytes == steps.bytes) << where;
      if (!cut) {
        ASSERT_EQ(whole.requests, steps.requests) << where;
        ASSERT_EQ(whole.borrowed, steps.borrowed) << where;
        continue;
      }
      ASSERT_GE(whole.requests.size(), steps.requests.size()) << where;
      ASSERT_TRUE(std::equal(steps.requests.begin(), steps.requests.end(),
                             whole.requests.begin()))
          << where;
      for (size_t i = steps.requests.size(); i < whole.requests.size(); ++i) {
        ASSERT_LE(whole.requests[i], 2 * (steps.bytes.size() + 64 * 258) + 2) << where;
      }
    }
  }

 private:
  ByteBuffer::ReallocFunction previous_ = nullptr;
};

std::string WithStatedLength(std::string member, uint32_t stated) {
  member.replace(member.size() - 4, 4, LittleEndian32(stated));
  return member;
}

TEST_F(GzipWholeMemberTest, PayloadLengthsAroundTheBlockSizes) {
  // libdeflate's fast loop wants hundreds of bytes of room; the reader starts from 16 KiB or
  // four times the input, zlib's steps are 256 KiB, its window 32 KiB.
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  for (size_t center : {258u, 1024u, 4096u, 16384u, 32768u, 65536u, 262144u, 1048576u}) {
    for (size_t n = center - 2; n <= center + 2; ++n) lengths.push_back(n);
  }
  for (Kind kind : {Kind::kText, Kind::kRandom, Kind::kZeros}) {
    for (size_t n : lengths) {
      const std::string payload = Payload(n, kind, static_cast<uint32_t>(n));
      const std::string member = Compress(payload);
      const std::string what = "length " + std::to_string(n) + " kind " +
                               std::to_string(static_cast<int>(kind));
      ASSERT_EQ(Decompress(member), payload) << what;
      ExpectSame(member, what);
      ExpectSame(member + Compress(payload.substr(0, n / 3)), what + ", two members");
      ExpectSame(member + "abc", what + ", trailing bytes");
      ExpectSame(Member(payload, Header([](MemberHeader& h) {
                   h.name = "a.txt";
                   h.comment = "c";
                   h.headerCrc = true;
                 })),
                 what + ", header fields");
    }
  }
}

TEST_F(GzipWholeMemberTest, StatedLengthsThatLieAndCorruptCrcs) {
  for (size_t n : {1u, 100u, 5000u, 70000u, 300000u}) {
    const std::string payload = Payload(n, Kind::kText, 5);
    const std::string member = Compress(payload);
    const auto real = static_cast<uint32_t>(n);
    for (uint32_t stated : {0u, 1u, real - 1, real + 1, real * 2, real * 1000, 0xFFFFFFFFu}) {
      ExpectSame(WithStatedLength(member, stated),
                 "length " + std::to_string(n) + " stated " + std::to_string(stated));
    }
    // A wrong CRC gives the data and stops; what follows is not read.
    const std::string badCrc = Member(payload, {}, Crc32(payload) ^ 0x00010000u);
    ExpectSame(badCrc, "bad crc " + std::to_string(n));
    ExpectSame(badCrc + member, "bad crc then a member " + std::to_string(n));
    ExpectSame(member + badCrc + "xyz", "member then bad crc " + std::to_string(n));
    // A corrupt byte inside the deflate data.
    std::string flipped = member;
    flipped[member.size() / 2] ^= 0x40;
    ExpectSame(flipped, "flipped byte " + std::to_string(n));
  }
}

TEST_F(GzipWholeMemberTest, CutAtEveryOffset) {
  const std::string text = Payload(3000, Kind::kText, 9);
  const std::string random = Payload(400, Kind::kRandom, 9);
  const std::string input = Compress(text) + Compress(random);
  for (size_t cut = 0; cut <= input.size(); ++cut) {
    ExpectSame(input.substr(0, cut), "cut at " + std::to_string(cut), prisk::kGzipOutputLimit,
               true);
  }
}

TEST_F(GzipWholeMemberTest, OutputCapBoundaries) {
  for (Kind kind : {Kind::kText, Kind::kZeros, Kind::kRandom}) {
    const std::string payload = Payload(100000, kind, 3);
    const std::string member = Compress(payload);
    const std::string two = member + Compress(payload.substr(0, 40000));
    for (size_t limit : {99999u, 100000u, 100001u, 139999u, 140000u, 140001u}) {
      const std::string what = "limit " + std::to_string(limit);
      ExpectSame(member, what, limit);
      ExpectSame(two, what + ", two members", limit);
      ExpectSame(member + "abc", what + ", trailing bytes", limit);
      ExpectSame(member.substr(0, member.size() - 100), what + ", cut", limit, true);
    }
  }
}

TEST_F(GzipWholeMemberTest, RefusedAllocationsFallOnTheSameBlock) {
  // Ceilings just below and above each block the reader asks for: both paths must be refused
  // the same block, at the same point, with the same result.
  const std::string payload = Payload(600000, Kind::kText, 4);
  const std::string inputs[] = {
      Compress(payload) + Compress("x"),                                   // tiny stated length
      Compress(payload).substr(0, 60000),                                  // cut short
      WithStatedLength(Compress(payload), 1000),                           // lying length
      Compress(payload.substr(0, 5000)) + Compress(payload) + "trailer"};  // members, trailer
  for (const std::string& input : inputs) {
    const bool cut = &input == &inputs[1];
    Outcome free = Inflate(input, prisk::kGzipOutputLimit, false, GzipInflater::kWholeMembers);
    for (size_t request : free.requests) {
      for (size_t limit : {request - 1, request, request + 1}) {
        ceiling = limit;
        ExpectSame(input, "ceiling " + std::to_string(limit), prisk::kGzipOutputLimit, cut);
      }
    }
    ceiling = SIZE_MAX;
  }
}

// The one place the paths part: deflate data that breaks the format in a way libdeflate
// tolerates and zlib does not (distance codes 30 and 31, which libdeflate reads with code 29's
// base; length codes 286 and 287, read as 258; more than 286 or 30 code lengths declared; a
// precode of one length-1 code), in a member whose CRC-32 matches libdeflate's reading. The
// whole-member path gives the data the CRC vouches for; zlib stops at the fault. With a CRC
// that does not match, zlib decides. Here: distance code 30 in a fixed-code block.
TEST_F(GzipWholeMemberTest, DataOnlyLibdeflateAcceptsNeedsAMatchingCrc) {
  const std::string stored(40000, 'x');
  std::string deflate = {'\0', static_cast<char>(0x40), static_cast<char>(0x9C),
                         static_cast<char>(0xBF), static_cast<char>(0x63)};
  deflate += stored;
  // Final fixed-code block: length 3 (symbol 257, 0000001), distance code 30 (11110) with 13
  // zero extra bits, end of block (0000000); bits packed from the lowest.
  std::vector<int> bits = {1, 1, 0};
  for (int b : {0, 0, 0, 0, 0, 0, 1}) bits.push_back(b);
  for (int b : {1, 1, 1, 1, 0}) bits.push_back(b);
  for (int i = 0; i < 13 + 7; ++i) bits.push_back(0);
  for (size_t i = 0; i < bits.size(); i += 8) {
    int byte = 0;
    for (size_t j = 0; j < 8 && i + j < bits.size(); ++j) byte |= bits[i + j] << j;
    deflate += static_cast<char>(byte);
  }
  const std::string header("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B", 10);
  const std::string read = stored + "xxx";
  const std::string vouched =
      header + deflate + LittleEndian32(Crc32(read)) + LittleEndian32(40003);
  EXPECT_EQ(Inflate(vouched, prisk::kGzipOutputLimit, false, GzipInflater::kWholeMembers).bytes,
            read);
  EXPECT_EQ(Inflate(vouched, prisk::kGzipOutputLimit, false, GzipInflater::kZlibSteps).bytes,
            stored);
  ExpectSame(header + deflate + LittleEndian32(Crc32(stored)) + LittleEndian32(40000),
             "distance code 30, crc of zlib's reading", prisk::kGzipOutputLimit, true);
}

}  // namespace
