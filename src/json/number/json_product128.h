// The full 128-bit product of two 64-bit integers; the 32-bit build has no 128-bit integer
// type, so it multiplies halves there.
#pragma once

#include <cstdint>

namespace prisk::json::detail {

struct Product128 {
  uint64_t high;
  uint64_t low;
};

inline Product128 Multiply64(uint64_t a, uint64_t b) noexcept {
#if defined(__SIZEOF_INT128__)
  unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return {static_cast<uint64_t>(product >> 64), static_cast<uint64_t>(product)};
#else
  uint64_t aLow = static_cast<uint32_t>(a), aHigh = a >> 32;
  uint64_t bLow = static_cast<uint32_t>(b), bHigh = b >> 32;
  uint64_t lowLow = aLow * bLow;
  uint64_t highLow = aHigh * bLow;
  uint64_t lowHigh = aLow * bHigh;
  uint64_t highHigh = aHigh * bHigh;
  uint64_t middle =
      (lowLow >> 32) + static_cast<uint32_t>(highLow) + static_cast<uint32_t>(lowHigh);
  return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
          (middle << 32) | static_cast<uint32_t>(lowLow)};
#endif
}

}  // namespace prisk::json::detail
