// Number tokens to values. Forced inline into the structure's loop, which reads every number
// through it: most numbers take the integer path, which is short.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "json/json_number.h"
#include "json/json_reader_internal.h"

namespace prisk::json::detail {

// An integer token (digits after an optional leading "-") is accumulated digit by digit; once
// the value reaches a tenth of the type's range before a digit it is read as a real instead.
[[gnu::always_inline]] inline bool Reader::DecodeNumber(const Token& token, JsonValue& slot) {
  // The token scan flags any ".", "e", "E", "+" or "-" after the first character.
  bool isReal = token.escaped;
  if (!isReal) {
    const char* p = token.start;
    bool negative = *p == '-';
    if (negative) ++p;
    uint32_t threshold = negative ? 214748364u : 429496729u;
    uint32_t value = 0;
    for (; p != token.end; ++p) {
      if (value >= threshold) {
        isReal = true;
        break;
      }
      value = value * 10 + static_cast<uint32_t>(*p - '0');
    }
    if (!isReal) {
      if (negative) {
        Raw::PutScalar(slot, JsonType::Int, static_cast<int32_t>(-static_cast<int64_t>(value)));
      } else if (value <= 2147483647u) {
        Raw::PutScalar(slot, JsonType::Int, static_cast<int32_t>(value));
      } else {
        Raw::PutScalar(slot, JsonType::UInt, value);
      }
      return true;
    }
  }
  double real;
  // Both paths round correctly, so the choice never shows; a long token rarely fits the quick
  // one (at most 19 significant digits), and trying it first would only cost a second scan.
  if (token.end - token.start <= 20 && QuickJsonReal(token.start, token.end, real)) {
    Raw::PutScalar(slot, JsonType::Real, real);
    return true;
  }
  // A token that is one whole number in itself needs no search for its longest number part.
  auto whole = std::from_chars(token.start, token.end, real, std::chars_format::general);
  if (whole.ec == std::errc() && whole.ptr == token.end) {
    Raw::PutScalar(slot, JsonType::Real, real);
    return true;
  }
  if (!ScanJsonReal(token.start, token.end, real)) {
    std::string message(1, '\'');
    message.append(token.start, token.end);
    message += "' is not a number.";
    return Fail(std::move(message), token.start);
  }
  Raw::PutScalar(slot, JsonType::Real, real);
  return true;
}

}  // namespace prisk::json::detail
