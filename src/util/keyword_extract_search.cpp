// The extraction's keyword search: case folding and the boundary-aware automaton.
#include "util/keyword_extract_search.h"

#include <cstring>

#include "encoding/cp936_lower.h"

namespace prisk {
namespace {

inline uint8_t FoldSingle(uint8_t b) {
  uint16_t lower = Cp936ToLower(b);
  return lower <= 0xFF ? static_cast<uint8_t>(lower) : b;
}

// Folding never changes a character's length, so positions stay those of the caller's text.
inline uint16_t FoldDouble(uint8_t lead, uint8_t trail) {
  uint16_t ch = static_cast<uint16_t>(lead << 8 | trail);
  uint16_t lower = Cp936ToLower(ch);
  return lower > 0xFF ? lower : ch;
}

// Keywords up to this length keep their failure links on the stack.
constexpr size_t kShortKeyword = 64;

}  // namespace

std::string FoldKeyword(std::string_view k) {
  std::string folded(k);
  for (size_t i = 0; i < k.size();) {
    if (KeywordCharLength(k, i) == 2) {
      uint16_t lower = FoldDouble(static_cast<uint8_t>(k[i]), static_cast<uint8_t>(k[i + 1]));
      folded[i] = static_cast<char>(lower >> 8);
      folded[i + 1] = static_cast<char>(lower & 0xFF);
      i += 2;
    } else {
      folded[i] = static_cast<char>(FoldSingle(static_cast<uint8_t>(k[i])));
      i += 1;
    }
  }
  return folded;
}

// Whether a character begins at `c`, given a character boundary `b` <= `c`; moves `b` to the
// first boundary at or behind `c`. Only the run of lead-range bytes just before `c` is read: a
// byte that cannot lead ends a character, so a boundary follows it, and from there the
// lead-range bytes pair up. Since `b` only moves forward, the looking back stays linear.
bool KeywordSearch::ReachBoundary(size_t& b, size_t c) {
  size_t q = c;
  while (q > b && IsCp936LeadByte(s_[q - 1])) --q;
  work_ += c - q;
  const bool boundary = (c - q) % 2 == 0;
  b = boundary ? c : c + 1;
  return boundary;
}

bool KeywordSearch::BeginsTextCharacter(size_t at) {
  size_t q = at;
  while (q > 0 && IsCp936LeadByte(s_[q - 1])) --q;
  work_ += at - q;
  return (at - q) % 2 == 0;
}

uint8_t KeywordSearch::FoldedByte(size_t at, bool begins) const {
  if (!begins) return static_cast<uint8_t>(FoldDouble(s_[at - 1], s_[at]) & 0xFF);
  if (IsCp936LeadByte(s_[at]) && s_[at + 1] != 0) {
    return static_cast<uint8_t>(FoldDouble(s_[at], s_[at + 1]) >> 8);
  }
  return FoldSingle(s_[at]);
}

size_t KeywordSearch::Find(std::string_view keyword, size_t from) {
  const auto* key = reinterpret_cast<const uint8_t*>(keyword.data());
  const size_t m = keyword.size();

  // fallback[j]: the length of the longest proper prefix of key[0..j] that is also its suffix.
  uint32_t shortLinks[kShortKeyword];
  uint32_t* fallback = shortLinks;
  if (m > kShortKeyword) {
    fallback_.resize(m);
    fallback = fallback_.data();
  }
  fallback[0] = 0;
  for (size_t j = 1, q = 0; j < m; ++j) {
    while (q > 0 && key[j] != key[q]) q = fallback[q - 1];
    if (key[j] == key[q]) ++q;
    fallback[j] = static_cast<uint32_t>(q);
  }

  // While nothing is matched, only a byte that can begin a match is worth stopping at: the
  // keyword's first byte, or for a folded search of a letter its capital too (single bytes
  // fold alone, and a folded double-byte character never starts with an ASCII byte). A folded
  // keyword that begins with a double-byte character has no such byte: its lead byte may be
  // the folded form of another.
  const uint8_t k0 = key[0];
  const bool skips = caseSensitive_ || k0 < 0x80;
  const uint8_t other =
      !caseSensitive_ && k0 >= 'a' && k0 <= 'z' ? static_cast<uint8_t>(k0 - 'a' + 'A') : k0;

  size_t i = from;  // the next character to feed the automaton: always a character boundary
  size_t b = from;  // a boundary at or before every match start still to be checked
  size_t q = 0;     // keyword bytes matched so far
  uint64_t steps = 0;
  size_t found = kNotFound;

  // Feeds one (folded) text byte standing at offset `at`; true when a match that begins on a
  // character boundary ends with it. A match that begins on a second byte is passed over.
  auto feed = [&](uint8_t x, size_t at) {
    while (q > 0 && key[q] != x) {
      q = fallback[q - 1];
      ++steps;
    }
    ++steps;
    if (key[q] == x) ++q;
    if (q < m) return false;
    const size_t start = at + 1 - m;
    if (ReachBoundary(b, start)) {
      found = start;
      return true;
    }
    q = fallback[m - 1];
    return false;
  };

  // A folded search that starts on the second byte of one of the text's own characters steps
  // out of step with them, through the run of lead-range bytes it starts in: there each byte
  // folds with the text's character it belongs to. The first byte that cannot lead ends a
  // character either way, and from there on both ways of stepping agree.
  bool ended = false;
  if (!caseSensitive_ && !BeginsTextCharacter(from)) {
    for (bool begins = false; !begins;) {
      const uint8_t b0 = s_[i];
      if (b0 == 0) {
        ended = true;
        break;
      }
      if (IsCp936LeadByte(b0) && s_[i + 1] != 0) {
        // i is the second byte of the text's character at i - 1, and i + 1 begins one.
        begins = !(IsCp936LeadByte(s_[i + 1]) && s_[i + 2] != 0);
        if (feed(FoldedByte(i, false), i) || feed(FoldedByte(i + 1, true), i + 1)) break;
        i += 2;
      } else {
        if (feed(FoldedByte(i, false), i)) break;
        begins = true;
        i += 1;
      }
    }
  }

  while (found == kNotFound && !ended) {
    if (q == 0 && skips) {
      size_t c;
      if (other == k0) {
        const char* hit = std::strchr(reinterpret_cast<const char*>(s_ + i), static_cast<char>(k0));
        if (hit == nullptr) break;
        c = static_cast<size_t>(reinterpret_cast<const uint8_t*>(hit) - s_);
      } else {
        uint8_t byte;
        for (c = i; (byte = s_[c]) != k0 && byte != other && byte != 0;) ++c;
        if (byte == 0) break;
      }
      b = i;
      if (!ReachBoundary(b, c)) {
        i = c + 1;  // c is the second byte of a character
        continue;
      }
      i = c;
    }
    const uint8_t b0 = s_[i];
    if (b0 == 0) break;
    if (IsCp936LeadByte(b0) && s_[i + 1] != 0) {
      uint8_t lead = b0, trail = s_[i + 1];
      if (!caseSensitive_) {
        const uint16_t lower = FoldDouble(lead, trail);
        lead = static_cast<uint8_t>(lower >> 8);
        trail = static_cast<uint8_t>(lower & 0xFF);
      }
      if (feed(lead, i) || feed(trail, i + 1)) break;
      i += 2;
    } else {
      if (feed(caseSensitive_ ? b0 : FoldSingle(b0), i)) break;
      i += 1;
    }
  }
  work_ += steps;
  return found;
}

}  // namespace prisk
