// The extraction's keyword search: code page 936 case folding, and a search of a NUL-terminated
// text that accepts matches only where a character begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace prisk {

inline bool IsCp936LeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// Length of the character at k[i] of a keyword, which has a length and may end on a lone lead
// byte.
inline size_t KeywordCharLength(std::string_view k, size_t i) {
  return IsCp936LeadByte(static_cast<uint8_t>(k[i])) && i + 1 < k.size() ? 2 : 1;
}

// The keyword's characters lowercased under code page 936 (a lone lead byte at its end stays
// as it is). Folding never changes a character's length.
std::string FoldKeyword(std::string_view keyword);

// Searches a NUL-terminated text for keywords. A match must begin where a character begins when
// stepping one character at a time (two bytes for a lead byte that a byte other than the NUL
// follows) from the offset the search starts at. A case-insensitive search compares a folded
// keyword with the bytes of the text's folded copy, whose characters are those of the text read
// from its first byte: a start offset inside a double-byte character neither folds its second
// byte on its own nor pairs it with the byte behind it, so the answer is the same whichever
// offset the search starts at.
//
// The search is a Knuth-Morris-Pratt automaton over the text's (folded) bytes, so it never
// looks at a text byte more than twice whatever the keyword: no text and keyword make it slow.
// While no part of the keyword is matched it skips to the next byte that can begin a match
// (strchr, or a scan for a letter in both cases); a candidate behind a lead byte is checked for
// being a character's second byte by looking back over the lead-range bytes before it. The
// folded copy is never made: each byte is folded as it is fed, knowing whether it begins one of
// the text's own characters (found once, for the start offset, by the same looking back).
class KeywordSearch {
 public:
  static constexpr size_t kNotFound = static_cast<size_t>(-1);

  KeywordSearch(const uint8_t* text, bool caseSensitive)
      : s_(text), caseSensitive_(caseSensitive) {}

  // The offset of the first match at or after `from`, or kNotFound. `keyword` is not empty,
  // holds no zero byte and, for a case-insensitive search, is folded already. Only the bytes
  // from `from` up to the end of the match (or the NUL) are read, and for a case-insensitive
  // search the run of lead-range bytes just in front of `from`.
  size_t Find(std::string_view keyword, size_t from);

  // The work done by every Find so far: the automaton's steps (each compares one text byte
  // with one keyword byte) and the bytes looked back over for boundaries. Tests hold it against
  // the length of the text.
  uint64_t work() const { return work_; }

 private:
  bool ReachBoundary(size_t& b, size_t c);
  // Whether `at` begins one of the text's characters read from its first byte.
  bool BeginsTextCharacter(size_t at);
  // The folded copy's byte at `at`: of the character beginning there (`begins`), or the second
  // byte of the one beginning at `at - 1`.
  uint8_t FoldedByte(size_t at, bool begins) const;

  const uint8_t* s_;
  bool caseSensitive_;
  std::vector<uint32_t> fallback_;  // the automaton's failure links, one per keyword byte
  uint64_t work_ = 0;
};

}  // namespace prisk
