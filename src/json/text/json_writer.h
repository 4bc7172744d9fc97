// The scalar pieces both text forms write: quoted strings by the string rule and the text of a
// null, boolean, integer, real or string value, on a TextCursor.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/number/json_real_text.h"
#include "json/text/json_text_cursor.h"
#include "json/value/json_value.h"

namespace prisk::json {

// The room a non-string scalar's text asks for (a real's digits are moved in fixed-size
// copies, which need the most).
constexpr size_t kScalarRoom = kRealTextRoom;

// The room a short string kept inside its value takes on the fast path: both quotes and the
// value's 16 bytes stored whole.
constexpr size_t kInlineStringRoom = 2 + sizeof(JsonValue);

// A non-string scalar's text, or [] / {} for a container (only reached for empty ones), at `o`
// with kScalarRoom bytes of room; returns its end.
char* WriteNonStringScalar(char* o, const JsonValue& value);

// The bytes between double quotes; quote, backslash and the bytes 01-1F escaped (\b \f \n \r \t,
// the others as \u00XX in upper case); every other byte, 7F and 80-FF included, unchanged.
void PutQuoted(TextCursor& out, std::string_view bytes);

// The same at `o` for a string of at most kQuotedInOneRoom bytes, into room for
// QuotedRoom(bytes.size()) bytes; returns the end.
constexpr size_t kQuotedInOneRoom = 4096;
constexpr size_t QuotedRoom(size_t size) { return size * 6 + 2 + 8; }
char* WriteQuoted(char* o, std::string_view bytes);

namespace detail {

constexpr uint64_t kEachByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// A high bit in every byte of the word that needs an escape. Borrows may also mark bytes above
// a marked one, never below it, so the lowest marked byte is the first escape and a word
// without one gives zero.
[[gnu::always_inline]] inline uint64_t EscapeMask(uint64_t word) {
  const uint64_t quotes = word ^ (kEachByte * '"');
  const uint64_t backslashes = word ^ (kEachByte * '\\');
  return ((word - kEachByte * 0x20) & ~word & kHighBits) |
         ((quotes - kEachByte) & ~quotes & kHighBits) |
         ((backslashes - kEachByte) & ~backslashes & kHighBits);
}

// The marks of the first `bytes` (0-8) bytes of a word.
[[gnu::always_inline]] inline uint64_t LowBytes(size_t bytes) {
  return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
}

}  // namespace detail

// A string value kept inside the value itself (short strings): quoted at `o`, which has
// kInlineStringRoom bytes of room, when no byte needs an escape; returns the end, or null when
// the string is elsewhere or needs an escape (then PutQuoted writes it). The value's whole
// 16-byte object is read and stored at once, so no byte outside it is touched.
[[gnu::always_inline]] inline char* TryInlineString(char* o, const JsonValue& value,
                                                    std::string_view bytes) {
  static_assert(sizeof(JsonValue) == 16);
  const size_t size = bytes.size();
  if (bytes.data() != reinterpret_cast<const char*>(&value) || size > sizeof(JsonValue))
    return nullptr;
#if defined(__SSE2__)
  const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&value));
  const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(word, _mm_set1_epi8(0x1F)), word);
  const __m128i quotes = _mm_cmpeq_epi8(word, _mm_set1_epi8('"'));
  const __m128i backslashes = _mm_cmpeq_epi8(word, _mm_set1_epi8('\\'));
  const unsigned marks = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(controls, _mm_or_si128(quotes, backslashes))));
  if ((marks & ((1u << size) - 1)) != 0) return nullptr;
  o[0] = '"';
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 1), word);
#else
  if constexpr (std::endian::native != std::endian::little) return nullptr;
  uint64_t low, high;
  std::memcpy(&low, &value, 8);
  std::memcpy(&high, reinterpret_cast<const char*>(&value) + 8, 8);
  const uint64_t marks = (detail::EscapeMask(low) & detail::LowBytes(size)) |
                         (detail::EscapeMask(high) & detail::LowBytes(size > 8 ? size - 8 : 0));
  if (marks != 0) return nullptr;
  o[0] = '"';
  std::memcpy(o + 1, &low, 8);
  std::memcpy(o + 9, &high, 8);
#endif
  o[size + 1] = '"';
  return o + size + 2;
}

static_assert(kScalarRoom >= kInlineStringRoom);

// Any scalar's text, or [] / {} for an empty container, at `o`: room the caller took from
// `out` (kScalarRoom bytes); a string that leaves the inline path takes its own.
[[gnu::always_inline]] inline void PutScalarAt(TextCursor& out, char* o, const JsonValue& value) {
  if (value.Type() == JsonType::String) {
    const std::string_view bytes = value.StringValue();
    if (char* end = TryInlineString(o, value, bytes)) {
      out.Advance(end);
      return;
    }
    out.Advance(o);
    PutQuoted(out, bytes);
    return;
  }
  out.Advance(WriteNonStringScalar(o, value));
}

[[gnu::always_inline]] inline void PutScalar(TextCursor& out, const JsonValue& value) {
  PutScalarAt(out, out.Room(kScalarRoom), value);
}

}  // namespace prisk::json
