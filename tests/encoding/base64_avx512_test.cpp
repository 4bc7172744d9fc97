// Base64: the AVX-512 VBMI encoder (48 bytes a step, 64 read, the AVX2 steps behind it) against
// the table rounds at every offset of the input and every length around its steps, and from 1 MB
// on, where it writes with streaming stores, at every place of a 64-byte output line. The path
// decodes with the AVX2 loops: a few texts hold that dispatch to the table rounds too.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "encoding/base64.h"

namespace {

using prisk::Base64Path;

std::string Encode(Base64Path path, const uint8_t* data, size_t length) {
  const auto size = static_cast<size_t>(prisk::Base64EncodedLength(static_cast<int64_t>(length)));
  std::unique_ptr<char[]> out(new char[size]);
  prisk::EncodeBase64ToWith(path, data, static_cast<int32_t>(length), out.get());
  return std::string(out.get(), size);
}

class Base64Avx512 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!prisk::Base64PathAvailable(Base64Path::kAvx512Vbmi))
      GTEST_SKIP() << "this processor has no AVX-512 VBMI";
  }
};

TEST_F(Base64Avx512, EncodingMatchesTheTableAtEveryOffsetAndLength) {
  std::mt19937 random(13);
  std::vector<uint8_t> data(512);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  for (size_t offset = 0; offset < 64; ++offset) {
    for (size_t length = 0; length <= 400; ++length) {
      ASSERT_EQ(Encode(Base64Path::kAvx512Vbmi, data.data() + offset, length),
                Encode(Base64Path::kTable, data.data() + offset, length))
          << "offset " << offset << " length " << length;
    }
  }
}

TEST_F(Base64Avx512, LargeEncodingsMatchTheTableAtEveryOutputPlace) {
  std::mt19937 random(17);
  std::vector<uint8_t> data((1 << 20) + 200);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  for (size_t length : {size_t{1} << 20, (size_t{1} << 20) + 1, (size_t{1} << 20) + 47,
                        (size_t{1} << 20) + 130, data.size()}) {
    const std::string expected = Encode(Base64Path::kTable, data.data(), length);
    std::vector<char> out(expected.size() + 64);
    for (size_t place = 0; place < 64; ++place) {
      std::fill(out.begin(), out.end(), '\0');
      prisk::EncodeBase64ToWith(Base64Path::kAvx512Vbmi, data.data(), static_cast<int32_t>(length),
                                out.data() + place);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + place))
          << "length " << length << " place " << place;
      // Nothing is written past the text.
      ASSERT_TRUE(std::all_of(out.begin() + place + expected.size(), out.end(),
                              [](char c) { return c == '\0'; }))
          << "length " << length << " place " << place;
    }
  }
}

TEST_F(Base64Avx512, DecodesAsTheTableRounds) {
  std::mt19937 random(19);
  std::string bytes(5000, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  std::string clean = prisk::EncodeBase64(bytes.data(), static_cast<int32_t>(bytes.size()));
  std::string lines, damaged = clean;
  for (size_t at = 0; at < clean.size(); at += 76) lines.append(clean, at, 76).append("\r\n");
  for (size_t at = 5; at < damaged.size(); at += 97) damaged[at] = "=\n*"[at % 3];
  for (const std::string* text : {&clean, &lines, &damaged}) {
    std::unique_ptr<uint8_t[]> wide(new uint8_t[prisk::Base64DecodeCapacity(text->size())]);
    std::unique_ptr<uint8_t[]> table(new uint8_t[prisk::Base64DecodeCapacity(text->size())]);
    const size_t w =
        prisk::DecodeBase64ToWith(Base64Path::kAvx512Vbmi, text->data(), text->size(), wide.get());
    const size_t t =
        prisk::DecodeBase64ToWith(Base64Path::kTable, text->data(), text->size(), table.get());
    ASSERT_EQ(std::string(reinterpret_cast<char*>(wide.get()), w),
              std::string(reinterpret_cast<char*>(table.get()), t));
  }
}

}  // namespace
