// Response header capture for the libcurl backend: only the last block (the final response)
// is kept, since WinINet reports the response it ends on after redirects and authentication.
#include "platform/posix/inet_curl/inet_curl_response.h"

#include <strings.h>

#include <cstring>

#include "platform/inet.h"

namespace prisk::inet::curl_backend {
namespace {

// Gathers response header lines as they arrive and answers queries from the text kept. AddLine
// starts afresh at each status line, so the state describes the latest block only. The text lives
// once in raw_, and lines_ marks where each header sits in it; Value finds headers through those
// marks, and Query copies a result out to the caller.
constexpr uint32_t kErrorInvalidQuery = 12154;  // ERROR_HTTP_INVALID_QUERY_REQUEST

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// An empty name tells Query that the level is not supported.
std::string_view LevelHeaderName(uint32_t level) {
  switch (level) {
    case kQueryContentType:
      return "Content-Type";
    case kQueryContentLength:
      return "Content-Length";
    case kQueryDate:
      return "Date";
    case kQueryContentEncoding:
      return "Content-Encoding";
    case kQueryLocation:
      return "Location";
    case kQuerySetCookie:
      return "Set-Cookie";
    default:
      return {};
  }
}

// The size needed includes the NUL, the size reported on success does not: "200" needs 4 and
// reports 3.
bool CopyOut(std::string_view text, void* buffer, uint32_t* length, uint32_t* error) {
  uint32_t needed = static_cast<uint32_t>(text.size()) + 1;
  if (!buffer || *length < needed) {
    *length = needed;
    *error = kErrorInsufficientBuffer;
    return false;
  }
  std::memcpy(buffer, text.data(), text.size());
  static_cast<char*>(buffer)[text.size()] = '\0';
  *length = needed - 1;
  return true;
}

}  // namespace

bool ResponseHeaders::AddLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
    status_line_ = line;
    raw_.assign(line);
    raw_ += "\r\n";
    lines_.clear();
    complete_ = false;
    size_t code = line.find(' ');
    status_text_.clear();
    status_ = 0;
    // The step past the space happens in the condition. "HTTP/1.1 404 Not Found" gives 404 and
    // stops at the next space; without digits the status stays 0 and its text empty.
    while (code != std::string_view::npos && ++code < line.size() && line[code] >= '0' &&
           line[code] <= '9') {
      status_text_ += line[code];
      status_ = status_ * 10 + (line[code] - '0');
    }
    return false;
  }
  if (status_line_.empty() || complete_) return false;  // trailers after the body stay out
  if (line.empty()) {
    raw_ += "\r\n";
    complete_ = true;
    return true;
  }
  // Must come before the append, while the size of raw_ is still the line's start. Offsets stay
  // valid when raw_ grows and moves its storage, which views would not.
  lines_.emplace_back(raw_.size(), line.size());
  raw_.append(line);
  raw_ += "\r\n";
  return false;
}

// The view points into raw_, so it holds only until the next AddLine.
bool ResponseHeaders::Value(std::string_view name, uint32_t index, std::string_view* value) const {
  for (auto [offset, size] : lines_) {
    std::string_view line(raw_.data() + offset, size);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view line_name = Trim(line.substr(0, colon));
    if (line_name.size() != name.size() ||
        strncasecmp(line_name.data(), name.data(), name.size()) != 0) {
      continue;
    }
    // Counts down on matching names only, so index 1 is the second header of that name.
    if (index-- == 0) {
      *value = Trim(line.substr(colon + 1));
      return true;
    }
  }
  return false;
}

bool ResponseHeaders::Query(uint32_t level, void* buffer, uint32_t* length, uint32_t* index,
                            uint32_t* error) const {
  if (status_line_.empty()) {
    *error = kErrorHeaderNotFound;
    return false;
  }
  std::string_view text;
  if (level == kQueryStatusCode) {
    text = status_text_;
  } else if (level == kQueryRawHeadersCrlf) {
    text = raw_;
  } else {
    std::string_view name = LevelHeaderName(level);
    if (name.empty()) {
      *error = kErrorInvalidQuery;
      return false;
    }
    if (!Value(name, index ? *index : 0, &text)) {
      *error = kErrorHeaderNotFound;
      return false;
    }
  }
  if (!CopyOut(text, buffer, length, error)) return false;
  // Moved on only after a successful copy, so a retry with a larger buffer gets the same header
  // and the call after it the next one.
  if (index) ++*index;
  return true;
}

}  // namespace prisk::inet::curl_backend
