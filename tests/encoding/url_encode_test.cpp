// The URL encoder's core against a byte-at-a-time transcription of its rules: the wide path for
// runs of escaped bytes and the counted length, at every offset around its sixteen-byte blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "encoding/url_codec.h"

namespace {

std::string Reference(const std::string& in, bool force) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : in) {
    bool keep =
        !force && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Encodes into a buffer of exactly the counted length, so the address sanitizer sees any store
// beyond it; the count must match what is written.
std::string Encode(const std::string& in, bool force) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(in.data());
  const size_t length = prisk::UrlEncodedLength(bytes, in.size(), force);
  std::unique_ptr<char[]> out(new char[length == 0 ? 1 : length]);
  const size_t written = prisk::UrlEncodeBytes(bytes, in.size(), force, out.get());
  EXPECT_EQ(written, length);
  return std::string(out.get(), written);
}

TEST(UrlEncodeBytes, RunsOfEscapesWithAKeptByteAtEveryOffset) {
  // Bytes that all need escapes, as GBK text has, with the class edges beside them.
  std::string escaped;
  const char edges[] = {'/', ':', '@', '[', '`', '{', '%', '+', ' ', '\0', '\x7F', '\x80', '\xFF'};
  for (int i = 0; i < 200; ++i)
    escaped += i % 7 == 3 ? edges[i % sizeof edges] : static_cast<char>(0x80 + (i * 37) % 128);
  const char kept[] = {'0', '9', 'A', 'Z', 'a', 'z', 'q'};
  for (size_t length :
       {0, 1, 2, 3, 4, 15, 16, 17, 18, 19, 31, 32, 33, 35, 47, 48, 49, 64, 65, 80, 100, 131, 200}) {
    const std::string base = escaped.substr(0, length);
    for (bool force : {false, true}) {
      ASSERT_EQ(Encode(base, force), Reference(base, force)) << length;
      for (size_t at = 0; at < std::min<size_t>(length, 40); ++at) {
        std::string in = base;
        in[at] = kept[at % sizeof kept];
        ASSERT_EQ(Encode(in, force), Reference(in, force)) << length << " " << at;
      }
    }
  }
}

TEST(UrlEncodeBytes, RandomMixesOfEveryByteValue) {
  std::mt19937 random(3);
  const std::string letters = "abcXYZ019";
  for (int round = 0; round < 300; ++round) {
    std::string in;
    const size_t length = random() % 700;
    const unsigned plain = random() % 100;  // percent of letters and digits
    for (size_t i = 0; i < length; ++i)
      in +=
          random() % 100 < plain ? letters[random() % letters.size()] : static_cast<char>(random());
    ASSERT_EQ(Encode(in, round % 3 == 0), Reference(in, round % 3 == 0)) << round;
  }
  // Every byte value, in both directions of the counting blocks.
  std::string all;
  for (int i = 0; i < 4096; ++i) all += static_cast<char>(i * 7);
  EXPECT_EQ(Encode(all, false), Reference(all, false));
}

}  // namespace
