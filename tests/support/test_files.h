// Files that fixtures write into the build folder, as the test programs of both builds reach
// them (the Windows build under Wine through drive Z:).
#pragma once

#include <string>

namespace prisk_test {

// `relative` inside the build folder.
std::string BuildFolderPath(const std::string& relative);

// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& content);

}  // namespace prisk_test
