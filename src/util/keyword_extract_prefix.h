// The extraction's proof that a start position lies within the text: no terminator in front of
// it, looked for as widely as the processor allows.
#pragma once

#include <cstddef>

namespace prisk {

// True when none of the first `count` bytes at `text` is zero. For a NUL-terminated text and
// a count beyond its end, no byte is looked at past the aligned 64 bytes that hold the
// terminator: those lie in the terminator's memory page, so the look can neither fault nor
// see another page (the guarantee memchr gives).
bool NoZeroByteIn(const char* text, size_t count);

// The ways of looking, for tests that hold each against the plain loop; NoZeroByteIn takes the
// C library's memchr where it is known to be vectorised (glibc), else the widest way here.
enum class ZeroScanPath { kScalar, kMemchr, kSse2, kAvx2 };
bool ZeroScanPathAvailable(ZeroScanPath path);
bool NoZeroByteInWith(ZeroScanPath path, const char* text, size_t count);

}  // namespace prisk
