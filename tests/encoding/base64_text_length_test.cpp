// Base64: decoding a NUL-ended text argument, whose length the decoder measures itself (the
// measurement on each path is held to strlen in text_length_test.cpp).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoding/base64.h"

namespace {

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
