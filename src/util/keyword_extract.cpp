// Keyword-delimited extraction: escapes, the three searches and the trimmed piece.
#include "util/keyword_extract.h"

#include <cstring>
#include <string_view>

#include "util/keyword_extract_prefix.h"
#include "util/keyword_extract_search.h"

namespace prisk {
namespace {

// Replaces every occurrence of `from` that begins on a character boundary, left to right.
std::string ReplaceOnBoundaries(std::string_view k, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(k.size());
  for (size_t i = 0; i < k.size();) {
    if (k.compare(i, from.size(), from) == 0) {
      out.append(to);
      i += from.size();
    } else {
      size_t length = KeywordCharLength(k, i);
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

constexpr size_t kNotFound = KeywordSearch::kNotFound;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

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
  KeywordSearch search(s, options.caseSensitive);

  size_t from = startPosition < 0 ? 0 : static_cast<size_t>(startPosition);
  // A start position beyond the text finds nothing. Proving it lies within the text means
  // looking for the terminator before it, which stops at the first NUL, so that a position
  // beyond the end is never read past.
  if (from > 0 && !NoZeroByteIn(text, from)) return {};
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
