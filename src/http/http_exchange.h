// HttpExchange: one HTTP exchange driven call by call through the platform's client service:
// session, URL split, connection, request, send with the header block, capture of the response
// headers, body read, close. Used by one worker thread from creation to destruction.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "compress/byte_buffer.h"
#include "platform/inet.h"

namespace prisk::http {

// The default header lines, without their CR LF.
inline constexpr std::string_view kDefaultUserAgentLine =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727) "
    "PriskHTTP";
inline constexpr std::string_view kDefaultAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";
inline constexpr std::string_view kDefaultAcceptLanguageLine = "Accept-Language: zh-cn";
inline constexpr std::string_view kDefaultAcceptEncodingLine = "Accept-Encoding: gzip, deflate";
inline constexpr std::string_view kFormContentTypeLine =
    "Content-Type: application/x-www-form-urlencoded";

// The host takes a byte set's length as a signed 32-bit number.
inline constexpr size_t kMaxBodySize = std::numeric_limits<int32_t>::max() - 64;

// Every platform time-out (connect, send, receive), in milliseconds.
inline constexpr uint32_t kPlatformTimeoutMs = 90000;

class HttpExchange {
 public:
  explicit HttpExchange(inet::Client& client) : client_(client) {}
  ~HttpExchange();
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  bool OpenSession(std::string_view proxy);
  bool OpenRequest(std::string_view url, std::string_view verb, uint32_t flags);
  // Sends the request; whenever a request exists the response headers are captured afterwards,
  // whether the send succeeded or not.
  bool SendRequest(std::string_view extraHeaders, bool acceptGzip, const void* body,
                   int32_t bodyLength);
  // True when at least one byte was read; a read failing after some data keeps what came.
  bool ReadBody();
  // Reads the body into `region` (`capacity` bytes, behind `gate`) and returns how many came.
  // A body that goes on past the region (a Content-Length that understated it) ends up whole in
  // body() instead, with `overflowed` set; a refusal of the gate ends the read.
  size_t ReadBodyInto(uint8_t* region, size_t capacity, inet::WriteGate& gate, bool& overflowed);
  void CloseHandles();

  // The header block SendRequest sends: the caller's lines completed with CR LF, then each
  // default line whose "Name: " text the block does not hold yet.
  std::string BuildHeaderBlock(std::string_view extraHeaders, bool acceptGzip) const;
  // The text a header query gives: empty when the header is absent or there is no response.
  std::string QueryHeaderText(uint32_t level);

  // The captured response.
  int32_t statusCode() const { return statusCode_; }
  int64_t contentLength() const { return contentLength_; }
  int32_t contentEncoding() const { return contentEncoding_; }
  const std::string& location() const { return location_; }
  const std::string& rawHeaders() const { return rawHeaders_; }
  const std::string& contentType() const { return contentType_; }
  const std::string& date() const { return date_; }
  const std::string& cookies() const { return cookies_; }
  // The request as split.
  const std::string& url() const { return url_; }
  const std::string& server() const { return server_; }
  const std::string& object() const { return object_; }
  const std::string& verb() const { return verb_; }
  uint16_t port() const { return port_; }

  ByteBuffer& body() { return body_; }
  // Hands the body over to the caller; the exchange no longer owns it.
  ByteBuffer TakeBody() { return std::move(body_); }

 private:
  void SplitUrl(inet::UrlParts& parts);
  void ReadRest();
  void CaptureResponse();
  bool CaptureContentEncoding();
  bool QueryValue(uint32_t level, uint32_t* index, std::string& value);

  inet::Client& client_;
  inet::Handle session_ = nullptr;
  inet::Handle connection_ = nullptr;
  inet::Handle request_ = nullptr;
  ByteBuffer body_;
  std::string rawHeaders_;
  std::string contentType_;
  std::string cookies_;
  std::string location_;
  std::string date_;
  int32_t contentEncoding_ = 0;
  int32_t statusCode_ = 0;
  int64_t contentLength_ = 0;
  std::string url_;
  std::string server_;
  std::string object_;
  std::string verb_;
  uint16_t port_ = 0;
};

// Decimal reading of status codes and lengths: leading white space, an optional sign, digits up
// to the first non-digit, in 32-bit arithmetic that wraps; no digits give 0.
int32_t ReadDecimal32(std::string_view text);

// The URL with its "user:password@" part removed: the text after the first "//" up to and
// including the last "@" before the next "/" (or the end).
std::string WithoutCredentials(std::string_view url);

}  // namespace prisk::http
