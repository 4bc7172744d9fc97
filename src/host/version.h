// The library's version, as the descriptor gives it to the host. This is the one place it is
// written: the top-level CMakeLists.txt reads these three lines for the project's version, and
// scripts/package names the release files after it.
#pragma once

#include <cstdint>

namespace prisk {

inline constexpr int32_t kVersionMajor = 1;
inline constexpr int32_t kVersionMinor = 6;
inline constexpr int32_t kVersionBuild = 0;

}  // namespace prisk
