// Size formatting: B, KB, MB, GB with two decimals rounded half up.
#include "util/size_format.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace prisk {
namespace {

// Two decimals of q >= 1, rounded from its decimal expansion to 17 significant digits with a
// following digit of 5 or more rounding up. The C library's "%.2f" rounds the exact binary value
// instead (1.125 would give "1.12"), and differs between C libraries, so the digits come from
// std::to_chars, which is exact and the same on every target.
std::string TwoDecimalsHalfUp(double q) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, q, std::chars_format::scientific, 16);
  (void)ec;
  // buf holds "d.dddddddddddddddde+XX": 17 significant digits and a decimal exponent.
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, buf + 18);
  // to_chars writes no terminator: the exponent ends at end, not at a NUL.
  int exponent = 0;
  std::from_chars(buf + 19 + (buf[19] == '+'), end, exponent);
  size_t keep = static_cast<size_t>(exponent) + 3;  // integer digits plus two decimals
  unsigned long long n = std::strtoull(digits.substr(0, keep).c_str(), nullptr, 10);
  if (keep < digits.size() && digits[keep] >= '5') ++n;
  char out[48];
  std::snprintf(out, sizeof out, "%llu.%02llu", n / 100, n % 100);
  return out;
}

}  // namespace

std::string FormatSize(int64_t v) {
  constexpr int64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
  if (v < kKB) {
    char out[24];
    std::snprintf(out, sizeof out, "%d B", static_cast<int32_t>(static_cast<uint32_t>(v)));
    return out;
  }
  if (v < kMB) return TwoDecimalsHalfUp(static_cast<double>(v) / kKB) + " KB";
  if (v < kGB) return TwoDecimalsHalfUp(static_cast<double>(v) / kMB) + " MB";
  return TwoDecimalsHalfUp(static_cast<double>(v) / kGB) + " GB";
}

}  // namespace prisk
