// The reader's failure: the first error wins, and its text gives the line and column of where
// it happened (and of the detail, when there is one).
#include <string>
#include <utility>

#include "json/reader/json_reader_internal.h"

namespace prisk::json::detail {

bool Reader::Fail(const char* message, const char* at, const char* extra) {
  return Fail(std::string(message), at, extra);
}

bool Reader::Fail(std::string message, const char* at, const char* extra) {
  if (!failed_) {
    failed_ = true;
    message_ = std::move(message);
    errorAt_ = at;
    errorExtra_ = extra;
  }
  return false;
}

// "Line %d, Column %d": CR LF, a lone CR and a lone LF each end a line.
std::string Reader::Location(const char* at) const {
  const char* current = begin_;
  const char* lineStart = current;
  long line = 0;
  while (current < at && current != end_) {
    char c = *current++;
    if (c == '\r') {
      if (current != end_ && *current == '\n') ++current;
      lineStart = current;
      ++line;
    } else if (c == '\n') {
      lineStart = current;
      ++line;
    }
  }
  return "Line " + std::to_string(line + 1) + ", Column " + std::to_string(at - lineStart + 1);
}

std::string Reader::ErrorText() const {
  std::string text = "* " + Location(errorAt_) + "\n  " + message_ + "\n";
  if (errorExtra_ != nullptr) text += "See " + Location(errorExtra_) + " for detail.\n";
  return text;
}

}  // namespace prisk::json::detail
