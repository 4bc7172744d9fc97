// Base64: every vector path this processor runs (SSSE3, AVX2) against the table rounds, at every
// offset of the input and every length around the blocks' sizes, for encoding, clean decoding
// and text broken into lines, with each output in a buffer of exactly its stated size.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "encoding/base64.h"
#include "support/host_session.h"

namespace {

using prisk::Base64Path;
using prisk_test::ToHex;

std::vector<Base64Path> VectorPaths() {
  std::vector<Base64Path> paths;
  for (auto path : {Base64Path::kSsse3, Base64Path::kAvx2})
    if (prisk::Base64PathAvailable(path)) paths.push_back(path);
  return paths;
}

std::string Encode(Base64Path path, const uint8_t* data, size_t length) {
  const auto size = static_cast<size_t>(prisk::Base64EncodedLength(static_cast<int64_t>(length)));
  std::unique_ptr<char[]> out(new char[size]);
  prisk::EncodeBase64ToWith(path, data, static_cast<int32_t>(length), out.get());
  return std::string(out.get(), size);
}

// `text` copied to `offset` bytes into a block of its own size and decoded there, so a read
// before or past it is seen by the address sanitizer, as is a store past the capacity.
std::string Decode(Base64Path path, const std::string& text, size_t offset) {
  std::unique_ptr<char[]> in(new char[offset + text.size()]);
  std::copy(text.begin(), text.end(), in.get() + offset);
  std::unique_ptr<uint8_t[]> out(new uint8_t[prisk::Base64DecodeCapacity(text.size())]);
  const size_t n = prisk::DecodeBase64ToWith(path, in.get() + offset, text.size(), out.get());
  return std::string(reinterpret_cast<const char*>(out.get()), n);
}

TEST(Base64Paths, TheProcessorRunsThePathTheCodecPicks) {
  EXPECT_TRUE(prisk::Base64PathAvailable(prisk::Base64FastestPath()));
  EXPECT_TRUE(prisk::Base64PathAvailable(Base64Path::kTable));
}

// Lengths 0..200 pass every step count and tail of both vector loops (12, 24 and 48 bytes a
// round, 16 and 28 read), each from every start offset of a 32-byte line.
TEST(Base64Paths, EncodingMatchesTheTableAtEveryOffsetAndLength) {
  std::mt19937 random(3);
  std::vector<uint8_t> data(256);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  for (size_t offset = 0; offset < 32; ++offset) {
    for (size_t length = 0; length <= 200; ++length) {
      const std::string expected = Encode(Base64Path::kTable, data.data() + offset, length);
      for (auto path : VectorPaths()) {
        ASSERT_EQ(Encode(path, data.data() + offset, length), expected)
            << "path " << static_cast<int>(path) << " offset " << offset << " length " << length;
      }
    }
  }
}

// From 1 MB on, the AVX2 encoder writes with streaming stores once the output reaches a 32-byte
// boundary: outputs at every place of a 32-byte line, and lengths around its steps.
TEST(Base64Paths, LargeEncodingsMatchTheTableAtEveryOutputPlace) {
  std::mt19937 random(7);
  std::vector<uint8_t> data((1 << 20) + 100);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  for (size_t length :
       {size_t{1} << 20, (size_t{1} << 20) + 1, (size_t{1} << 20) + 53, data.size()}) {
    const std::string expected = Encode(Base64Path::kTable, data.data(), length);
    std::vector<char> out(expected.size() + 32);
    for (size_t place = 0; place < 32; ++place) {
      for (auto path : VectorPaths()) {
        prisk::EncodeBase64ToWith(path, data.data(), static_cast<int32_t>(length),
                                  out.data() + place);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + place))
            << "path " << static_cast<int>(path) << " place " << place << " length " << length;
      }
    }
  }
}

// From 1 MB on, the AVX2 decoder streams its clean rounds once the output reaches a 16-byte
// boundary: outputs at every place of a 16-byte line, clean text and text that a stop ends
// early or breaks into lines after the first megabyte.
TEST(Base64Paths, LargeDecodingsMatchTheTableAtEveryOutputPlace) {
  std::mt19937 random(10);
  std::vector<uint8_t> data((3 << 19) + 7);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  const std::string clean = Encode(Base64Path::kTable, data.data(), data.size());
  std::string stopped = clean, lines = clean.substr(0, (1 << 20) + 400);
  stopped[(1 << 20) + 333] = '*';
  for (size_t at = 1 << 20; at + 76 < lines.size(); at += 78) lines.insert(at, "\r\n");
  for (const std::string* text : {&clean, static_cast<const std::string*>(&stopped),
                                  static_cast<const std::string*>(&lines)}) {
    const std::string expected = Decode(Base64Path::kTable, *text, 0);
    std::vector<uint8_t> out(prisk::Base64DecodeCapacity(text->size()) + 16);
    for (size_t place = 0; place < 16; ++place) {
      for (auto path : VectorPaths()) {
        const size_t n =
            prisk::DecodeBase64ToWith(path, text->data(), text->size(), out.data() + place);
        ASSERT_EQ(n, expected.size());
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(),
                               reinterpret_cast<const char*>(out.data() + place)))
            << "path " << static_cast<int>(path) << " place " << place;
      }
    }
  }
}

// Clean text of every length to 300 characters (past two AVX2 rounds of 64 and the four
// characters kept back), from every offset, with and without padding at the end.
TEST(Base64Paths, CleanDecodingMatchesTheTableAtEveryOffsetAndLength) {
  std::mt19937 random(4);
  std::vector<uint8_t> data(240);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  const std::string encoded = Encode(Base64Path::kTable, data.data(), data.size());
  for (size_t length = 0; length <= encoded.size(); ++length) {
    std::string text = encoded.substr(0, length);
    if (length % 3 == 1 && length > 2) text[length - 1] = '=';
    const std::string expected = ToHex(Decode(Base64Path::kTable, text, 0));
    for (size_t offset = 0; offset < 32; ++offset) {
      for (auto path : VectorPaths()) {
        ASSERT_EQ(ToHex(Decode(path, text, offset)), expected)
            << "path " << static_cast<int>(path) << " offset " << offset << " length " << length;
      }
    }
  }
}

// Lines as mail, MIME and tools write them, and the widths that put a break inside a group
// (where it counts as the value 0 rather than being skipped), or at every place of a block.
TEST(Base64Paths, TextInLinesMatchesTheTable) {
  std::mt19937 random(6);
  std::vector<uint8_t> data(700);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  const std::string encoded = Encode(Base64Path::kTable, data.data(), data.size());
  const size_t widths[] = {4, 8, 12, 16, 20, 28, 32, 36, 60, 64, 68, 72, 76, 5, 30, 75, 77, 100};
  const char* breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\n\n\n"};
  for (size_t width : widths) {
    for (const char* lineBreak : breaks) {
      std::string text;
      for (size_t at = 0; at < encoded.size(); at += width)
        text += encoded.substr(at, width) + lineBreak;
      for (size_t cut : {text.size(), text.size() - 1, text.size() / 2 + 1, text.size() / 3}) {
        const std::string piece = text.substr(0, cut);
        const std::string expected = ToHex(Decode(Base64Path::kTable, piece, 0));
        for (size_t offset : {0, 1, 7, 31}) {
          for (auto path : VectorPaths()) {
            ASSERT_EQ(ToHex(Decode(path, piece, offset)), expected)
                << "path " << static_cast<int>(path) << " width " << width << " cut " << cut;
          }
        }
      }
    }
  }
}

// One byte that needs care, at every place of a 76-column CR LF text of five lines: the vector
// loops must stop there, or skip it where the table rounds skip it, exactly as they do.
TEST(Base64Paths, EveryStopInTextInLinesMatchesTheTable) {
  std::mt19937 random(8);
  std::vector<uint8_t> data(285);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  const std::string encoded = Encode(Base64Path::kTable, data.data(), data.size());
  std::string text;
  for (size_t at = 0; at < encoded.size(); at += 76) text += encoded.substr(at, 76) + "\r\n";
  const char stops[] = {'=', '\r', '\n', ' ', '-', '\0', '\x80', '\xFF'};
  for (size_t at = 0; at < text.size(); ++at) {
    for (char stop : stops) {
      std::string changed = text;
      changed[at] = stop;
      const std::string expected = ToHex(Decode(Base64Path::kTable, changed, 0));
      for (auto path : VectorPaths()) {
        ASSERT_EQ(ToHex(Decode(path, changed, 0)), expected)
            << "path " << static_cast<int>(path) << " at " << at << " stop " << +stop;
      }
    }
  }
}

}  // namespace
