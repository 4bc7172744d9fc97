// The URL encoder's vector path for blocks that mix kept bytes and escapes, against the plain
// rule: every set of escaped places in a half block, every start offset and every length around
// the blocks and the 48-byte tail, each into an output of exactly the counted length.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "encoding/url_codec.h"
#include "encoding/url_encode_blocks.h"

namespace {

bool Kept(unsigned char c, bool force) {
  return !force && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
}

std::string Plain(const uint8_t* in, size_t n, bool force) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (Kept(in[i], force)) {
      out += static_cast<char>(in[i]);
    } else {
      out += '%';
      out += kHex[in[i] >> 4];
      out += kHex[in[i] & 15];
    }
  }
  return out;
}

// On the heap with exactly the counted room, so the address sanitizer sees a store past it.
std::string Encode(const uint8_t* in, size_t n, bool force) {
  const size_t length = prisk::UrlEncodedLength(in, n, force);
  std::unique_ptr<char[]> out(new char[length == 0 ? 1 : length]);
  const size_t written = prisk::UrlEncodeBytes(in, n, force, out.get());
  EXPECT_EQ(written, length);
  std::string result(out.get(), written);
  // Each vector path alone (the best one is what UrlEncodeBytes took): the characters of the
  // bytes it covered, into the same exact room, stores past them included.
  if (!force) {
    for (bool avx2 : {false, true}) {
      size_t part = 0;
      const size_t covered = prisk::EncodeBlocksOn(avx2, in, n, out.get(), part);
      EXPECT_EQ(std::string(out.get(), part), Plain(in, covered, false)) << avx2 << " " << n;
    }
  }
  return result;
}

// Kept bytes and escaped ones taken from the edges of the classes, chosen by `escaped` bits.
uint8_t Pick(bool escaped, unsigned k) {
  static const uint8_t kKept[] = {'0', '9', 'A', 'Z', 'a', 'z', 'm', '5'};
  static const uint8_t kEscaped[] = {'/', ':',  '@',  '[',  '`',  '{',  '%',  ' ',
                                     0,   0x7F, 0x80, 0xFF, 0xE4, 0xB8, 0xAD, '-'};
  return escaped ? kEscaped[k % sizeof kEscaped] : kKept[k % sizeof kKept];
}

TEST(UrlEncodeMixedBlocks, EverySetOfEscapedPlacesInABlock) {
  // Each sixteen-bit pattern once, as one block: both halves meet all 256 sets.
  std::vector<uint8_t> in;
  for (unsigned mask = 0; mask < 0x10000; ++mask)
    for (unsigned j = 0; j < 16; ++j) in.push_back(Pick((mask >> j) & 1, mask + j));
  for (bool force : {false, true})
    ASSERT_EQ(Encode(in.data(), in.size(), force), Plain(in.data(), in.size(), force)) << force;
}

TEST(UrlEncodeMixedBlocks, EveryOffsetAndLengthAcrossTheBlocks) {
  std::mt19937 random(11);
  // Mixes from all kept to all escaped, with every byte value among the escapes.
  for (unsigned density : {0u, 3u, 20u, 50u, 80u, 97u, 100u}) {
    std::vector<uint8_t> buffer(16 + 200);
    for (auto& b : buffer)
      b = random() % 100 < density ? static_cast<uint8_t>(random())
                                   : Pick(false, static_cast<unsigned>(random()));
    for (size_t offset = 0; offset < 16; ++offset)
      for (size_t length = 0; length <= 200; ++length)
        for (bool force : {false, true}) {
          const uint8_t* in = buffer.data() + offset;
          ASSERT_EQ(Encode(in, length, force), Plain(in, length, force))
              << density << " " << offset << " " << length << " " << force;
        }
  }
}

TEST(UrlEncodeMixedBlocks, LargeMixedTextWritesOnlyItsCountedLength) {
  // A few megabytes of form text: the last block before the tail ends exactly at the output's
  // end only if each block's stores past its characters are filled by the ones after it.
  std::mt19937 random(5);
  std::vector<uint8_t> in(3 * 1024 * 1024 + 37);
  for (auto& b : in)
    b = random() % 4 == 0 ? static_cast<uint8_t>(random())
                          : Pick(false, static_cast<unsigned>(random()));
  EXPECT_EQ(Encode(in.data(), in.size(), false), Plain(in.data(), in.size(), false));
}

TEST(UrlEncodeMixedBlocks, TextLengthAndCountInOnePassAtEveryOffset) {
  // The text's zero byte at every place of the aligned blocks the one-pass scan reads, the text
  // starting at every place of them, and bytes that would count lying on both sides.
  std::mt19937 random(7);
  std::vector<char> buffer(64 + 200 + 64);
  for (auto& b : buffer) b = static_cast<char>(random() % 3 == 0 ? 'a' : 1 + random() % 255);
  for (size_t offset = 0; offset < 64; ++offset)
    for (size_t length = 0; length <= 200; ++length) {
      std::vector<char> text = buffer;
      char* start = text.data() + offset;
      start[length] = '\0';
      for (size_t k = 0; k < length; ++k)
        if (start[k] == '\0') start[k] = 'Z';
      size_t measured = 12345;
      const size_t encoded = prisk::UrlEncodedTextLength(start, measured);
      ASSERT_EQ(measured, length) << offset;
      ASSERT_EQ(encoded, Plain(reinterpret_cast<const uint8_t*>(start), length, false).size())
          << offset << " " << length;
    }
}

}  // namespace
