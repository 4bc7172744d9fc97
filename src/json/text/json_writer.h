// The scalar pieces both text forms write: quoted strings by the string rule and the text of a
// null, boolean, integer, real or string value, on a TextCursor.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "json/number/json_real_text.h"
#include "json/text/json_text_cursor.h"
#include "json/value/json_value.h"

namespace prisk::json {

// The room a non-string scalar's text asks for (a real's digits are moved in fixed-size
// copies, which need the most).
constexpr size_t kScalarRoom = kRealTextRoom;

// The room a short string kept inside its value takes on the fast path: both quotes and the
// value's bytes stored as two whole words.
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
// object is read as two words, so no byte outside it is touched.
[[gnu::always_inline]] inline char* TryInlineString(char* o, const JsonValue& value,
                                                    std::string_view bytes) {
  if constexpr (std::endian::native != std::endian::little) {
    return nullptr;
  } else {
    static_assert(sizeof(JsonValue) == 16);
    const size_t size = bytes.size();
    if (bytes.data() != reinterpret_cast<const char*>(&value) || size > sizeof(JsonValue))
      return nullptr;
    uint64_t low, high;
    std::memcpy(&low, &value, 8);
    std::memcpy(&high, reinterpret_cast<const char*>(&value) + 8, 8);
    const uint64_t marks = (detail::EscapeMask(low) & detail::LowBytes(size)) |
                           (detail::EscapeMask(high) & detail::LowBytes(size > 8 ? size - 8 : 0));
    if (marks != 0) return nullptr;
    o[0] = '"';
    std::memcpy(o + 1, &low, 8);
    std::memcpy(o + 9, &high, 8);
    o[size + 1] = '"';
    return o + size + 2;
  }
}

// A string value, quoted: the inline fast path when it applies, else the string rule.
[[gnu::always_inline]] inline void PutString(TextCursor& out, const JsonValue& value,
                                             std::string_view bytes) {
  if (char* end = TryInlineString(out.Room(kInlineStringRoom), value, bytes)) {
    out.Advance(end);
    return;
  }
  PutQuoted(out, bytes);
}

// Any scalar's text, or [] / {} for an empty container.
[[gnu::always_inline]] inline void PutScalar(TextCursor& out, const JsonValue& value) {
  if (value.Type() == JsonType::String) {
    PutString(out, value, value.StringValue());
    return;
  }
  out.Advance(WriteNonStringScalar(out.Room(kScalarRoom), value));
}

}  // namespace prisk::json
