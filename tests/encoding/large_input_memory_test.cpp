// Base64 and gzip on large inputs under a memory budget: each result is written into a host
// block sized for it (Base64 from the counted length, gzip decompression from the stated
// length), so the process may grow by little more than the result while the command runs. Each
// call runs in a child process (a death test) with the budget set there; see
// support/memory_budget.h. The inputs are built before the budget and passed as raw records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compress/gzip_codec.h"
#include "encoding/base64.h"
#include "support/host_session.h"
#include "support/memory_budget.h"

namespace {

using prisk::HostValue;

constexpr size_t kLarge = size_t{48} << 20;

// A byte set as the host lays it out: int32 1, int32 length, the bytes.
std::vector<uint8_t> ByteSet(const std::string& bytes) {
  std::vector<uint8_t> set(8 + bytes.size());
  const int32_t header[2] = {1, static_cast<int32_t>(bytes.size())};
  std::memcpy(set.data(), header, sizeof header);
  std::memcpy(set.data() + 8, bytes.data(), bytes.size());
  return set;
}

// Text with some repetition, so that gzip makes a small member of it.
std::string Payload(size_t length) {
  std::string bytes(length, '\0');
  uint32_t state = 12345;
  for (size_t i = 0; i < length; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<char>("abcdefgh01234567 \n"[(state >> 16) % 18]);
  }
  return bytes;
}

// Runs `command` on `arg` under `budget` bytes in this (child) process and exits 0 when the
// result equals `expected` and the budget held.
[[noreturn]] void CallWithinBudget(const char* command, HostValue arg, const std::string& expected,
                                   bool textResult, size_t budget) {
  prisk_test::HostSession session;
  eplhost::Host& host = *session.Host();
  const int index = *host.FindCommand(command);
  std::vector<HostValue> args = {arg};
  prisk_test::MemoryBudget memory(budget);
  HostValue result{};
  host.Invoke(index, result, args);
  bool right;
  if (textResult) {
    right = result.text != nullptr && std::strlen(result.text) == expected.size() &&
            std::memcmp(result.text, expected.data(), expected.size()) == 0;
  } else {
    right = result.bytes != nullptr &&
            static_cast<size_t>(result.bytes->length) == expected.size() &&
            std::memcmp(result.bytes->data, expected.data(), expected.size()) == 0;
  }
  std::string report;
  const bool kept = memory.Kept(report);
  std::fprintf(stderr, "%s: %s, %s\n", command, right ? "right result" : "wrong result",
               report.c_str());
  std::fflush(stderr);
  std::_Exit(right && kept ? 0 : 1);
}

// The result, an eighth of it more (the host block may be rounded up) and 16 MB.
size_t BudgetFor(size_t resultBytes) { return resultBytes + resultBytes / 8 + (size_t{16} << 20); }

TEST(LargeInputMemory, Base64EncodeWritesOnlyItsResult) {
  const std::string bytes = Payload(kLarge);
  std::vector<uint8_t> set = ByteSet(bytes);
  const std::string text = prisk::EncodeBase64(bytes.data(), static_cast<int32_t>(bytes.size()));
  HostValue arg{};
  arg.type = prisk::SDT_BIN;
  arg.bytes = reinterpret_cast<prisk::HostBytes*>(set.data());
  EXPECT_EXIT(CallWithinBudget("澄砾BASE64编码", arg, text, true, BudgetFor(text.size())),
              ::testing::ExitedWithCode(0), "");
}

TEST(LargeInputMemory, Base64DecodeWritesOnlyItsResult) {
  const std::string bytes = Payload(kLarge);
  std::string text = prisk::EncodeBase64(bytes.data(), static_cast<int32_t>(bytes.size()));
  // MIME lines, which the wide decoder squeezes out.
  std::string lines;
  for (size_t at = 0; at < text.size(); at += 76) lines += text.substr(at, 76) + "\r\n";
  HostValue arg{};
  arg.type = prisk::SDT_TEXT;
  arg.text = lines.data();
  EXPECT_EXIT(CallWithinBudget("澄砾BASE64解码", arg, bytes, false, BudgetFor(bytes.size())),
              ::testing::ExitedWithCode(0), "");
}

TEST(LargeInputMemory, GzipDecompressWritesOnlyItsResult) {
  const std::string bytes = Payload(kLarge);
  prisk::ByteBuffer member = prisk::GzipCompressBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  ASSERT_GT(member.size(), 0u);
  std::vector<uint8_t> set =
      ByteSet(std::string(reinterpret_cast<const char*>(member.data()), member.size()));
  HostValue arg{};
  arg.type = prisk::SDT_BIN;
  arg.bytes = reinterpret_cast<prisk::HostBytes*>(set.data());
  EXPECT_EXIT(CallWithinBudget("澄砾GZIP解压", arg, bytes, false, BudgetFor(bytes.size())),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
