// Base64: the vector measurement of a NUL-ended text argument (SSSE3's sixteen-byte and AVX2's
// thirty-two-byte aligned blocks, four a round) against strlen, at every start offset of a
// 128-byte line and every length across the single blocks, the rounds and the search after them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "encoding/base64.h"

namespace {

using prisk::Base64Path;

std::vector<Base64Path> Paths() {
  std::vector<Base64Path> paths;
  for (auto path :
       {Base64Path::kTable, Base64Path::kSsse3, Base64Path::kAvx2, Base64Path::kAvx512Vbmi})
    if (prisk::Base64PathAvailable(path)) paths.push_back(path);
  return paths;
}

// A 128-byte aligned block of `size` bytes.
struct AlignedBlock {
  explicit AlignedBlock(size_t size) : storage(new char[size + 128]) {
    const auto at = reinterpret_cast<uintptr_t>(storage.get());
    data = storage.get() + ((128 - at % 128) % 128);
  }
  std::unique_ptr<char[]> storage;
  char* data;
};

// Bytes of every value but 0 (those from 0x80 on compare as negative in signed lanes), NULs
// before the text that the first block must skip, and NULs after its end that must not count.
TEST(Base64TextLength, MatchesStrlenAtEveryOffsetAndLength) {
  std::mt19937 random(11);
  std::string characters(1024, '\0'), after(1024, '\0');
  for (auto& c : characters) c = static_cast<char>(1 + random() % 255);
  for (auto& c : after) c = static_cast<char>(random() % 3 == 0 ? 0 : 1 + random() % 255);
  AlignedBlock block(1024);
  for (size_t offset = 0; offset < 128; ++offset) {
    for (size_t length = 0; length <= 600; ++length) {
      std::memset(block.data, 0, offset);
      std::memcpy(block.data + offset, characters.data(), length);
      std::memcpy(block.data + offset + length, after.data(), 1024 - offset - length);
      block.data[offset + length] = '\0';
      for (auto path : Paths()) {
        ASSERT_EQ(prisk::Base64TextLength(path, block.data + offset), length)
            << "path " << static_cast<int>(path) << " offset " << offset << " length " << length;
      }
    }
  }
}

// A text of many rounds with its NUL at each place of the last rounds and of a line's end.
TEST(Base64TextLength, FindsTheNulInEveryPlaceOfALongText) {
  constexpr size_t kSize = size_t{1} << 20;
  AlignedBlock block(kSize + 1);
  std::memset(block.data, 'A', kSize);
  block.data[kSize] = '\0';
  std::vector<size_t> ends;
  for (size_t end = kSize - 300; end <= kSize; ++end) ends.push_back(end);
  for (size_t end = 4096 - 200; end < 4096 + 200; ++end) ends.push_back(end);
  for (size_t end : ends) {
    const char kept = block.data[end];
    block.data[end] = '\0';
    for (auto path : Paths()) {
      for (size_t offset : {0, 1, 31, 77}) {
        ASSERT_EQ(prisk::Base64TextLength(path, block.data + offset), end - offset)
            << "path " << static_cast<int>(path) << " end " << end << " offset " << offset;
      }
    }
    block.data[end] = kept;
  }
}

// The decoder's own measurement of a text (length -1) ends it at its first NUL, as the host's
// text does: the bytes are those of the characters before it.
TEST(Base64TextLength, DecodingATextStopsAtItsFirstNul) {
  std::mt19937 random(5);
  std::string bytes(3000, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  const std::string text = prisk::EncodeBase64(bytes.data(), static_cast<int32_t>(bytes.size()));
  for (size_t nul = 0; nul < 400; nul += 7) {
    std::string cut = text;
    cut[nul] = '\0';
    prisk::Base64Buffer measured, stated;
    prisk::DecodeBase64(cut.c_str(), -1, false, measured);
    prisk::DecodeBase64(cut.c_str(), static_cast<int32_t>(nul), false, stated);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(measured.data()), measured.length()),
              std::string(reinterpret_cast<const char*>(stated.data()), stated.length()))
        << nul;
  }
}

}  // namespace
