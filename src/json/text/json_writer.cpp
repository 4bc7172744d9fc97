// The scalar pieces of the text forms: the string rule and the text of each scalar type.
#include "json/text/json_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace prisk::json {

namespace {

using detail::EscapeMask;

constexpr bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Writes the escape of one byte that needs it; returns the end.
char* WriteEscape(char* out, unsigned char c) {
  // The one-letter escapes of the bytes 08-0D (0B has none).
  static constexpr char kLetters[] = "btn\0fr";
  out[0] = '\\';
  if (c == '"' || c == '\\') {
    out[1] = static_cast<char>(c);
    return out + 2;
  }
  if (c >= '\b' && c <= '\r' && c != 0x0B) {
    out[1] = kLetters[c - '\b'];
    return out + 2;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::memcpy(out + 1, "u00", 3);
  out[4] = kHex[c >> 4];
  out[5] = kHex[c & 15];
  return out + 6;
}

constexpr size_t kWord = 8;
[[maybe_unused]] constexpr size_t kBlock = 16;

// The longest piece of a string written into one room: its worst case (every byte six) is
// what a piece asks for, so a long string takes room piece by piece as it is written, never
// its whole rest at once, and a block left for want of room keeps at most this much unused.
constexpr size_t kPiece = kQuotedInOneRoom;
constexpr size_t kLongestEscape = 6;

// Writes the bytes [p, end) at `o` by the string rule; the room at `o` holds every byte
// escaped and one word more, so plain bytes are copied a word at a time without a check.
// Returns the end of what it wrote.
[[gnu::always_inline]] inline char* WritePiece(char* o, const char* p, const char* const end) {
  const char* plainFrom = p;  // the input from here to p was copied unchanged
  for (;;) {
    bool escaped = false;  // p is at a byte that needs an escape
#if defined(__SSE2__)
    // The same as the word loop below, sixteen bytes at a time.
    const __m128i kControl = _mm_set1_epi8(0x1F);
    const __m128i kQuote = _mm_set1_epi8('"');
    const __m128i kBackslash = _mm_set1_epi8('\\');
    auto marks = [&](__m128i block) {
      const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(block, kControl), block);
      const __m128i quotes = _mm_cmpeq_epi8(block, kQuote);
      const __m128i backslashes = _mm_cmpeq_epi8(block, kBackslash);
      return static_cast<unsigned>(
          _mm_movemask_epi8(_mm_or_si128(controls, _mm_or_si128(quotes, backslashes))));
    };
    while (static_cast<size_t>(end - p) >= kBlock) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
      const unsigned mask = marks(block);
      if (mask != 0) {
        const int plain = std::countr_zero(mask);
        p += plain;
        o += plain;
        escaped = true;
        break;
      }
      p += kBlock;
      o += kBlock;
    }
    const size_t rest = static_cast<size_t>(end - p);
    if (!escaped && rest != 0 && static_cast<size_t>(end - plainFrom) >= kBlock) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - kBlock));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o - (kBlock - rest)), block);
      const unsigned mask = marks(block) >> (kBlock - rest);
      const size_t plain = mask != 0 ? static_cast<size_t>(std::countr_zero(mask)) : rest;
      p += plain;
      o += plain;
      escaped = mask != 0;
    }
#endif
    if (std::endian::native == std::endian::little && !escaped) {
      while (static_cast<size_t>(end - p) >= kWord) {
        uint64_t word;
        std::memcpy(&word, p, kWord);
        std::memcpy(o, &word, kWord);
        const uint64_t mask = EscapeMask(word);
        if (mask != 0) {
          const int plain = std::countr_zero(mask) / 8;
          p += plain;
          o += plain;
          break;
        }
        p += kWord;
        o += kWord;
      }
      // A short rest after at least a word of plain bytes: the last word of the piece again,
      // stored over the copies of those bytes, with their marks shifted out (being plain, they
      // set off no borrow).
      const size_t rest = static_cast<size_t>(end - p);
      if (rest != 0 && rest < kWord && static_cast<size_t>(end - plainFrom) >= kWord) {
        uint64_t word;
        std::memcpy(&word, end - kWord, kWord);
        std::memcpy(o - (kWord - rest), &word, kWord);
        const uint64_t mask = EscapeMask(word) >> (8 * (kWord - rest));
        const size_t plain = mask != 0 ? std::countr_zero(mask) / 8 : rest;
        p += plain;
        o += plain;
      }
    }
    while (p != end && !NeedsEscape(static_cast<unsigned char>(*p))) *o++ = *p++;
    if (p == end) return o;
    o = WriteEscape(o, static_cast<unsigned char>(*p++));
    plainFrom = p;
  }
}

}  // namespace

static_assert(QuotedRoom(1) == kLongestEscape + 2 + kWord);

char* WriteQuoted(char* o, std::string_view bytes) {
  *o++ = '"';
  o = WritePiece(o, bytes.data(), bytes.data() + bytes.size());
  *o++ = '"';
  return o;
}

void PutQuoted(TextCursor& out, std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  if (bytes.size() <= kPiece) {  // most strings: one piece, both quotes in its room
    out.Advance(WriteQuoted(out.Room(QuotedRoom(bytes.size())), bytes));
    return;
  }
  char* o = out.Room(kPiece * kLongestEscape + 1 + kWord);
  *o++ = '"';
  for (;;) {
    const size_t piece =
        static_cast<size_t>(end - p) < kPiece ? static_cast<size_t>(end - p) : kPiece;
    o = WritePiece(o, p, p + piece);
    p += piece;
    out.Advance(o);
    if (p == end) break;
    o = out.Room(kPiece * kLongestEscape + 1 + kWord);
  }
  out.Put('"');
}

char* WriteNonStringScalar(char* o, const JsonValue& value) {
  switch (value.Type()) {
    case JsonType::Null:
      std::memcpy(o, "null", 4);
      return o + 4;
    case JsonType::Int:
      return std::to_chars(o, o + 12, value.IntValue()).ptr;
    case JsonType::UInt:
      return std::to_chars(o, o + 12, value.UIntValue()).ptr;
    case JsonType::Real:
      return WriteJsonReal(o, value.RealValue());
    case JsonType::Bool:
      if (value.BoolValue()) {
        std::memcpy(o, "true", 4);
        return o + 4;
      }
      std::memcpy(o, "false", 5);
      return o + 5;
    case JsonType::Array:  // only reached for empty containers
      std::memcpy(o, "[]", 2);
      return o + 2;
    case JsonType::Object:
      std::memcpy(o, "{}", 2);
      return o + 2;
    case JsonType::String:
      break;
  }
  return o;
}

}  // namespace prisk::json
