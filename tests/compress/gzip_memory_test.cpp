// The codec when memory runs out: every ByteBuffer allocation goes through a counting
// allocator that refuses blocks above a ceiling, as a nearly full 32-bit address space does.
// A refused allocation must end the call with the empty result at once, not a retry per piece.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compress/byte_buffer.h"
#include "compress/gzip_codec.h"
#include "gzip_test_util.h"

namespace {

using namespace gzip_test;

size_t ceiling = SIZE_MAX;
size_t attempts = 0;
size_t refused = 0;
const void* lent = nullptr;  // a block the buffer borrows, which it must never reallocate
size_t lentReallocated = 0;

void* CeilingRealloc(void* block, size_t size) {
  ++attempts;
  if (block != nullptr && block == lent) ++lentReallocated;
  if (size > ceiling) {
    ++refused;
    return nullptr;
  }
  return std::realloc(block, size);
}

class GzipMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = prisk::ByteBuffer::SetReallocFunction(&CeilingRealloc); }
  void TearDown() override {
    prisk::ByteBuffer::SetReallocFunction(previous_);
    ceiling = SIZE_MAX;
  }
  static void Arm(size_t limit) {
    ceiling = limit;
    attempts = 0;
    refused = 0;
  }

 private:
  prisk::ByteBuffer::ReallocFunction previous_ = nullptr;
};

TEST_F(GzipMemoryTest, RefusedGrowthEndsTheReaderAtOnce) {
  // 8 MiB of zeros, then a one-byte member: the stated length of the last member makes the
  // first guess tiny, so the output grows all the way.
  const std::string payload(8 << 20, '\0');
  const std::string input = Compress(payload) + Compress("x");

  Arm(SIZE_MAX);
  EXPECT_EQ(Decompress(input), payload + "x");
  // Doubling from a 65-byte guess: about 18 allocations for 8 MiB.
  EXPECT_LE(attempts, 24u);
  EXPECT_EQ(refused, 0u);

  // Room for 3 MiB: doubling past 2 MiB is refused. Growing by the bare need instead would
  // succeed up to the ceiling, one inflated byte and two allocations at a time.
  Arm(3 << 20);
  EXPECT_TRUE(Decompress(input).empty());
  EXPECT_LE(attempts, 24u);
  EXPECT_EQ(refused, 1u);

  // Not even the first block.
  Arm(16);
  EXPECT_TRUE(Decompress(input).empty());
  EXPECT_LE(attempts, 3u);
}

TEST_F(GzipMemoryTest, RefusedGrowthEndsTheWriterAtOnce) {
  // Random bytes hardly compress: the first block (a quarter of the input) has to grow.
  const std::string payload = Payload(4 << 20, Kind::kRandom, 7);
  Arm(SIZE_MAX);
  const std::string member = Compress(payload);
  EXPECT_LE(attempts, 8u);
  EXPECT_EQ(Decompress(member), payload);

  // The first block fits, its doubling does not; the bare need (4 KB more each time) would.
  Arm(3 << 20);
  EXPECT_TRUE(Compress(payload).empty());
  EXPECT_LE(attempts, 4u);
  EXPECT_EQ(refused, 1u);
}

TEST_F(GzipMemoryTest, BorrowedRoomIsNeverReallocated) {
  // Output past the borrowed room moves to a block of the buffer's own: the caller's block is
  // never handed to realloc, and is released once the data has left it. A refused move ends in
  // the empty result with the block untouched and not released.
  const std::string payload = Payload(1 << 20, Kind::kText, 3);
  const std::string member = Compress(payload);
  std::vector<uint8_t> block(4096);
  lent = block.data();
  lentReallocated = 0;
  int releases = 0;
  auto borrow = [&] {
    return prisk::ByteBuffer::Borrowing(
        block.data(), block.size(), [](void* count) { ++*static_cast<int*>(count); }, &releases);
  };
  Arm(SIZE_MAX);
  prisk::ByteBuffer out =
      prisk::GzipDecompressBuffer(member.data(), static_cast<int32_t>(member.size()), borrow());
  EXPECT_TRUE(ToString(out) == payload);
  EXPECT_FALSE(out.borrowed());
  EXPECT_EQ(refused, 0u);
  EXPECT_EQ(releases, 1);

  Arm(2048);
  out = prisk::GzipDecompressBuffer(member.data(), static_cast<int32_t>(member.size()), borrow());
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(refused, 1u);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(std::string(block.begin(), block.end()), payload.substr(0, block.size()));
  EXPECT_EQ(lentReallocated, 0u);
  lent = nullptr;
}

}  // namespace
