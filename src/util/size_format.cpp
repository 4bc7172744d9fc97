// Size formatting: B, KB, MB, GB with two decimals rounded half up.
#include "util/size_format.h"

#include <charconv>

namespace prisk {
namespace {

// Writes two decimals of q >= 1 at `out`, rounded from its decimal expansion to 17 significant
// digits with a following digit of 5 or more rounding up, and returns the end. The C library's
// "%.2f" rounds the exact binary value instead (1.125 would give "1.12"), and differs between C
// libraries, so the digits come from std::to_chars, which is exact and the same on every target.
char* TwoDecimalsHalfUp(double q, char* out) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, q, std::chars_format::scientific, 16);
  (void)ec;
  // buf holds "d.dddddddddddddddde+XX": 17 significant digits and a decimal exponent.
  char digits[17];
  digits[0] = buf[0];
  for (int i = 1; i < 17; ++i) digits[i] = buf[i + 1];
  int exponent = 0;
  std::from_chars(buf + 19 + (buf[19] == '+'), end, exponent);
  const int keep = exponent + 3;  // integer digits plus two decimals
  unsigned long long n = 0;
  for (int i = 0; i < keep; ++i) n = n * 10 + static_cast<unsigned>(digits[i] - '0');
  if (keep < 17 && digits[keep] >= '5') ++n;
  out = std::to_chars(out, out + 24, n / 100).ptr;
  *out++ = '.';
  *out++ = static_cast<char>('0' + n % 100 / 10);
  *out++ = static_cast<char>('0' + n % 10);
  return out;
}

std::string WithUnit(double q, const char* unit) {
  char out[40];
  char* end = TwoDecimalsHalfUp(q, out);
  *end++ = ' ';
  *end++ = unit[0];
  *end++ = 'B';
  return std::string(out, end);
}

}  // namespace

std::string FormatSize(int64_t v) {
  constexpr int64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
  if (v < kKB) {
    char out[24];
    char* end = std::to_chars(out, out + 16, static_cast<int32_t>(static_cast<uint32_t>(v))).ptr;
    *end++ = ' ';
    *end++ = 'B';
    return std::string(out, end);
  }
  if (v < kMB) return WithUnit(static_cast<double>(v) / kKB, "K");
  if (v < kGB) return WithUnit(static_cast<double>(v) / kMB, "M");
  return WithUnit(static_cast<double>(v) / kGB, "G");
}

}  // namespace prisk
