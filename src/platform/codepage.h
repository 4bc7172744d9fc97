// The platform's code-page service: MultiByteToWideChar / WideCharToMultiByte with flags 0 for
// the ANSI code page (936) and UTF-8. On Windows the API itself; on Linux our own codecs, which
// give the same units and bytes as Windows for every input.
#pragma once

#include <cstdint>

namespace prisk::platform {

enum class CodePage { kAnsi, kUtf8 };

// As MultiByteToWideChar(cp, 0, bytes, count, out, capacity): converts exactly `count` bytes
// (count >= 1; no terminator is added or expected). With capacity 0 it returns the number of
// units the conversion gives and writes nothing; otherwise it writes at most `capacity` units and
// returns how many it wrote, or 0 when they do not fit. Never fails on malformed input.
int32_t MultiByteToWide(CodePage cp, const char* bytes, int32_t count, char16_t* out,
                        int32_t capacity);

// As WideCharToMultiByte(cp, 0, units, count, out, capacity, nullptr, nullptr): the same size
// query and conversion. Characters the ANSI code page lacks become "?" (after Windows' best-fit
// mappings); lone surrogates become U+FFFD in UTF-8.
int32_t WideToMultiByte(CodePage cp, const char16_t* units, int32_t count, char* out,
                        int32_t capacity);

// ANSI to UTF-8, and UTF-8 to ANSI: what MultiByteToWide of the `count` bytes followed by
// WideToMultiByte of the units up to their first zero unit gives (nothing when the first unit
// is zero). The same size query and capacity rules.
int32_t AnsiToUtf8(const char* bytes, int32_t count, char* out, int32_t capacity);
int32_t Utf8ToAnsi(const char* bytes, int32_t count, char* out, int32_t capacity);

// As AnsiToUtf8 for a caller that knows the result, if the ANSI code page is 936, takes at most
// `capacity - 2` bytes: the two bytes after the result may be overwritten. Otherwise the same
// capacity rules.
int32_t AnsiToUtf8WithSlack(const char* bytes, int32_t count, char* out, int32_t capacity);

}  // namespace prisk::platform
