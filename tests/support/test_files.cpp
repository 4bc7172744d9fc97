// Build-folder files for the tests.
#include "support/test_files.h"

#include <fstream>
#include <sstream>

namespace prisk_test {

// Builds paths into the build folder and reads whole files back byte for byte.
std::string BuildFolderPath(const std::string& relative) {
#ifdef _WIN32
  return std::string("Z:") + PRISK_TEST_BINARY_DIR + "/" + relative;
#else
  return std::string(PRISK_TEST_BINARY_DIR) + "/" + relative;
#endif
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // An empty file sets only the failbit of s, so content becomes empty and the result is still
  // true.
  s << in.rdbuf();
  content = s.str();
  return true;
}

}  // namespace prisk_test
