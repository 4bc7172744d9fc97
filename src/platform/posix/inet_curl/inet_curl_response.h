// The header block of a response as the libcurl backend captures it, and HttpQueryInfoA's
// answers served from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace prisk::inet::curl_backend {

class ResponseHeaders {
 public:
  // One line from libcurl's header callback, line end included. A status line starts a new
  // block (the previous response was a redirect, an authentication round or an interim 1xx);
  // returns true when the line is the empty line that ends a block.
  bool AddLine(std::string_view line);

  bool empty() const { return status_line_.empty(); }
  int status() const { return status_; }
  // The value of the index-th header of that name, blanks around it removed; false when absent.
  bool Value(std::string_view name, uint32_t index, std::string_view* value) const;

  // HttpQueryInfoA's protocol for one level: size query, insufficient buffer, absent header,
  // copy with NUL, index moved on.
  bool Query(uint32_t level, void* buffer, uint32_t* length, uint32_t* index,
             uint32_t* error) const;

 private:
  struct Header {
    std::string_view name;
    std::string_view value;
  };

  std::string status_line_;
  std::string status_text_;  // the status number as text
  int status_ = 0;
  std::string raw_;  // status line and header lines, each closed by CR LF
  std::vector<std::pair<size_t, size_t>> lines_;  // offsets of header lines in raw_
  bool complete_ = false;
};

}  // namespace prisk::inet::curl_backend
