// The vector measurement of NUL-ended text arguments (the URL commands and the Base64 decoder
// size their host blocks from it) against strlen: the dispatched loop, each vector loop the
// processor runs and the Base64 decoder's measurement on each of its paths, at every start offset
// of a 128-byte line and every length across the first blocks, the four-block rounds and the search
// after them, with NULs before the text that must be skipped and after it that must not count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "encoding/base64.h"
#include "encoding/text_length.h"

namespace {

using Measure = size_t (*)(const char*);

std::vector<std::pair<const char*, Measure>> Loops() {
  std::vector<std::pair<const char*, Measure>> loops = {{"dispatched", prisk::MeasureText}};
#if defined(__i386__) || defined(__x86_64__)
  if (__builtin_cpu_supports("sse2")) loops.emplace_back("sse2", prisk::TextLengthSse2);
  if (__builtin_cpu_supports("avx2")) loops.emplace_back("avx2", prisk::TextLengthAvx2);
#endif
  using prisk::Base64Path;
  const std::pair<const char*, Measure> base64[] = {
      {"base64 table",
       [](const char* t) { return prisk::Base64TextLength(Base64Path::kTable, t); }},
      {"base64 ssse3",
       [](const char* t) { return prisk::Base64TextLength(Base64Path::kSsse3, t); }},
      {"base64 avx2", [](const char* t) { return prisk::Base64TextLength(Base64Path::kAvx2, t); }},
      {"base64 avx512",
       [](const char* t) { return prisk::Base64TextLength(Base64Path::kAvx512Vbmi, t); }}};
  const Base64Path paths[] = {Base64Path::kTable, Base64Path::kSsse3, Base64Path::kAvx2,
                              Base64Path::kAvx512Vbmi};
  for (size_t i = 0; i < 4; ++i)
    if (prisk::Base64PathAvailable(paths[i])) loops.push_back(base64[i]);
  return loops;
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

TEST(MeasureText, MatchesStrlenAtEveryOffsetAndLength) {
  std::mt19937 random(23);
  std::string characters(1024, '\0'), after(1024, '\0');
  for (auto& c : characters) c = static_cast<char>(1 + random() % 255);
  for (auto& c : after) c = static_cast<char>(random() % 3 == 0 ? 0 : 1 + random() % 255);
  AlignedBlock block(1024);
  const auto loops = Loops();
  for (size_t offset = 0; offset < 128; ++offset) {
    for (size_t length = 0; length <= 600; ++length) {
      std::memset(block.data, 0, offset);
      std::memcpy(block.data + offset, characters.data(), length);
      std::memcpy(block.data + offset + length, after.data(), 1024 - offset - length);
      block.data[offset + length] = '\0';
      for (const auto& [name, measure] : loops)
        ASSERT_EQ(measure(block.data + offset), length)
            << name << " offset " << offset << " length " << length;
    }
  }
}

TEST(MeasureText, FindsTheNulAtEveryPlaceAroundAPageAndAtTheEndOfALongText) {
  constexpr size_t kSize = size_t{1} << 20;
  AlignedBlock block(kSize + 1);
  std::memset(block.data, 'x', kSize);
  block.data[kSize] = '\0';
  std::vector<size_t> ends;
  for (size_t end = 4096 - 200; end < 4096 + 200; ++end) ends.push_back(end);
  for (size_t end = kSize - 300; end <= kSize; ++end) ends.push_back(end);
  const auto loops = Loops();
  for (size_t end : ends) {
    const char kept = block.data[end];
    block.data[end] = '\0';
    for (const auto& [name, measure] : loops)
      for (size_t offset : {0, 1, 15, 31, 33, 77, 127})
        ASSERT_EQ(measure(block.data + offset), end - offset)
            << name << " end " << end << " offset " << offset;
    block.data[end] = kept;
  }
}

}  // namespace
