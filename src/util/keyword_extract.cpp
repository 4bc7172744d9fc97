// Keyword-delimited extraction: escapes, code page 936 case folding and the boundary-aware search.
#include "util/keyword_extract.h"

#include <cstring>
#include <string_view>

#include "encoding/cp936_lower.h"

namespace prisk {
namespace {

inline bool IsLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// Length of the character at s[i] of a NUL-terminated text: two bytes for a lead byte that a
// byte other than the NUL follows, else one.
inline size_t CharLength(const uint8_t* s, size_t i) {
  return IsLeadByte(s[i]) && s[i + 1] != 0 ? 2 : 1;
}

// The same inside a keyword, which has a length and may end on a lone lead byte.
inline size_t CharLength(std::string_view k, size_t i) {
  return IsLeadByte(static_cast<uint8_t>(k[i])) && i + 1 < k.size() ? 2 : 1;
}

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

std::string FoldKeyword(std::string_view k) {
  std::string folded(k);
  for (size_t i = 0; i < k.size();) {
    if (CharLength(k, i) == 2) {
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

// Replaces every occurrence of `from` that begins on a character boundary, left to right.
std::string ReplaceOnBoundaries(std::string_view k, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(k.size());
  for (size_t i = 0; i < k.size();) {
    if (k.compare(i, from.size(), from) == 0) {
      out.append(to);
      i += from.size();
    } else {
      size_t length = CharLength(k, i);
      out.append(k, i, length);
      i += length;
    }
  }
  return out;
}

std::string ApplyEscapes(std::string_view k) {
  if (k.find_first_of("#\\") == std::string_view::npos) return std::string(k);
  std::string out = ReplaceOnBoundaries(k, "#引号", "\"");
  out = ReplaceOnBoundaries(out, "#换行符", "\r\n");
  out = ReplaceOnBoundaries(out, "\\r", "\r");
  out = ReplaceOnBoundaries(out, "\\n", "\n");
  out = ReplaceOnBoundaries(out, "\\t", "\t");
  return out;
}

constexpr size_t kNotFound = static_cast<size_t>(-1);

// Searches a NUL-terminated text from offset `from` for a keyword, accepting a match only where
// a character begins when stepping character by character from `from`. Only the bytes from
// `from` up to the match (or the NUL) are read.
class BoundarySearch {
 public:
  BoundarySearch(const uint8_t* text, bool caseSensitive)
      : s_(text), caseSensitive_(caseSensitive) {}

  // `keyword` is not empty and, for a case-insensitive search, already folded.
  size_t Find(const std::string& keyword, size_t from) const {
    return caseSensitive_ ? FindExact(keyword, from) : FindFolded(keyword, from);
  }

 private:
  // Whether a character begins at `c`, given a character boundary `b` <= `c`; moves `b` to the
  // first boundary at or behind `c`. Only the run of lead-range bytes just before `c` is read:
  // a byte that cannot lead ends a character, so a boundary follows it, and from there the
  // lead-range bytes pair up. Since `b` only moves forward, the whole search stays linear.
  bool ReachBoundary(size_t& b, size_t c) const {
    size_t q = c;
    while (q > b && IsLeadByte(s_[q - 1])) --q;
    const bool boundary = (c - q) % 2 == 0;
    b = boundary ? c : c + 1;
    return boundary;
  }

  size_t FindExact(const std::string& keyword, size_t from) const {
    const char* text = reinterpret_cast<const char*>(s_);
    size_t b = from;
    for (const char* at = text + from;;) {
      const char* hit = std::strstr(at, keyword.c_str());
      if (hit == nullptr) return kNotFound;
      size_t c = static_cast<size_t>(hit - text);
      if (ReachBoundary(b, c)) return c;
      at = text + b;  // c was the second byte of a character; b is the next boundary
    }
  }

  // Whether the folded characters of the text from boundary `c` begin with the folded keyword.
  bool MatchesFolded(const std::string& k, size_t c) const {
    size_t i = c, j = 0;
    while (j < k.size()) {
      uint8_t b0 = s_[i];
      if (b0 == 0) return false;
      if (CharLength(s_, i) == 2) {
        uint16_t lower = FoldDouble(b0, s_[i + 1]);
        if (static_cast<uint8_t>(k[j]) != lower >> 8) return false;
        if (j + 1 < k.size() && static_cast<uint8_t>(k[j + 1]) != (lower & 0xFF)) return false;
        i += 2;
        j += 2;
      } else {
        if (static_cast<uint8_t>(k[j]) != FoldSingle(b0)) return false;
        i += 1;
        j += 1;
      }
    }
    return true;
  }

  size_t FindFolded(const std::string& k, size_t from) const {
    const uint8_t k0 = static_cast<uint8_t>(k[0]);
    size_t b = from;
    if (k0 >= 0x80) {
      // A keyword that starts with a double-byte character: try every boundary.
      for (; s_[b] != 0; b += CharLength(s_, b)) {
        if (MatchesFolded(k, b)) return b;
      }
      return kNotFound;
    }
    // A keyword that starts with an ASCII byte can only match where the text holds that byte
    // or, for a letter, its capital: single bytes fold alone, and a folded double-byte
    // character never starts with an ASCII byte.
    const uint8_t other = k0 >= 'a' && k0 <= 'z' ? static_cast<uint8_t>(k0 - 'a' + 'A') : k0;
    if (other == k0) {
      const char* text = reinterpret_cast<const char*>(s_);
      for (const char* at = text + from;;) {
        const char* hit = std::strchr(at, static_cast<char>(k0));
        if (hit == nullptr) return kNotFound;
        size_t c = static_cast<size_t>(hit - text);
        if (ReachBoundary(b, c) && MatchesFolded(k, c)) return c;
        at = hit + 1;
      }
    }
    for (size_t c = from;; ++c) {
      uint8_t byte;
      while ((byte = s_[c]) != k0 && byte != other && byte != 0) ++c;
      if (byte == 0) return kNotFound;
      if (ReachBoundary(b, c) && MatchesFolded(k, c)) return c;
    }
  }

  const uint8_t* s_;
  bool caseSensitive_;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Line breaks are removed (CR LF pairs, then lone CR, then lone LF, which together is every CR
// and LF byte; neither can be part of a double-byte character), tabs become spaces, and the
// single-byte blanks go from both ends. The full-width space is not a blank here.
std::string TrimPiece(std::string_view piece) {
  std::string out;
  out.reserve(piece.size());
  for (char c : piece) {
    if (c == '\r' || c == '\n') continue;
    out += c == '\t' ? ' ' : c;
  }
  size_t first = 0, last = out.size();
  while (first < last && IsBlank(out[first])) ++first;
  while (last > first && IsBlank(out[last - 1])) --last;
  return out.substr(first, last - first);
}

}  // namespace

std::string ExtractBetweenKeywords(const char* text, std::string start1, std::string start2,
                                   std::string end, int32_t startPosition, int32_t* endPosition,
                                   const ExtractOptions& options) {
  // Keywords are texts and end at their first zero byte. A zero byte inside one would stop
  // strstr and strchr at the text's terminator and move the search past it.
  for (std::string* keyword : {&start1, &start2, &end}) {
    keyword->resize(std::strlen(keyword->c_str()));
  }
  if (text == nullptr || text[0] == '\0' || start1.empty()) return {};
  if (options.escapes) {
    start1 = ApplyEscapes(start1);
    start2 = ApplyEscapes(start2);
    end = ApplyEscapes(end);
  }
  if (!options.caseSensitive) {
    start1 = FoldKeyword(start1);
    start2 = FoldKeyword(start2);
    end = FoldKeyword(end);
  }
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  BoundarySearch search(s, options.caseSensitive);

  size_t from = startPosition < 0 ? 0 : static_cast<size_t>(startPosition);
  // A start position beyond the text finds nothing. Proving it lies within the text means
  // looking for the terminator before it; memchr stops at the first NUL, so a position beyond
  // the end is never read past.
  if (from > 0 && std::memchr(text, '\0', from) != nullptr) return {};
  size_t match = search.Find(start1, from);
  if (match == kNotFound) return {};
  size_t a = match + start1.size();
  if (!start2.empty()) {
    match = search.Find(start2, a);
    if (match == kNotFound) return {};
    a = match + start2.size();
  }
  if (end.empty()) return std::string(text + a);

  size_t c = search.Find(end, a);
  if (c == kNotFound) return {};
  if (endPosition != nullptr) *endPosition = static_cast<int32_t>(c + end.size());
  std::string_view piece(text + a, c - a);
  if (options.trim && !piece.empty()) return TrimPiece(piece);
  return std::string(piece);
}

}  // namespace prisk
