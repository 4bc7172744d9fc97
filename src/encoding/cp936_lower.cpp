// Code page 936 lowercasing from the generated pair table (cp936_lower_table.inc).
#include "encoding/cp936_lower.h"

#include <iterator>

namespace prisk {
namespace {

#include "encoding/cp936_lower_table.inc"

}  // namespace

uint16_t Cp936ToLower(uint16_t ch) {
  if (ch < 0x100) return (ch >= 'A' && ch <= 'Z') ? static_cast<uint16_t>(ch + 0x20) : ch;
  // The generator writes the pairs in code order, so the upper forms are sorted.
  size_t low = 0;
  size_t high = std::size(kCp936LowerPairs) / 2;
  while (low < high) {
    size_t mid = (low + high) / 2;
    uint16_t upper = kCp936LowerPairs[2 * mid];
    if (upper == ch) return kCp936LowerPairs[2 * mid + 1];
    if (upper < ch) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return ch;
}

}  // namespace prisk
