// HttpExchange: the request engine's steps, each a fixed sequence of client calls.
#include "http/http_exchange.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "http/set_cookie_values.h"
#include "platform/memory.h"

namespace prisk::http {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimLeadingBlanks(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

// ASCII letters upper-cased; a double-byte character (lead byte 0x81..0xFE and the byte after
// it, which may look like a letter) is left alone.
std::string UpperVerb(std::string_view verb) {
  std::string upper(verb.empty() ? std::string_view("GET") : verb);
  for (size_t i = 0; i < upper.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(upper[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < upper.size()) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      upper[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

// The request line is "verb object version": a verb holding a blank, a control byte or one of
// HTTP's separators would end the line early or start a header of the caller's making (CR LF),
// so it is no verb at all. Bytes above 0x7F pass, as they always have: they cannot split the
// line, and the double-byte rule of UpperVerb applies to them.
bool IsVerbByte(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return false;
  constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={}";
  return kSeparators.find(static_cast<char>(c)) == std::string_view::npos;
}

bool IsVerb(std::string_view verb) {
  for (char c : verb) {
    if (!IsVerbByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

void AppendLine(std::string& block, std::string_view line) {
  block.append(line);
  block.append("\r\n");
}

void AppendUnlessPresent(std::string& block, std::string_view searched, std::string_view line) {
  if (block.find(searched) == std::string::npos) AppendLine(block, line);
}

// Reading body pieces costs per call on WinINet, not per byte: read large pieces straight into
// the buffer's spare room. The bytes delivered are the same whatever the piece size; a piece is
// bounded so that a connection lost mid-body still leaves what came before its last piece.
constexpr size_t kReadPiece = 256 * 1024;
constexpr size_t kMaxReadPiece = 1024 * 1024;

}  // namespace

int32_t ReadDecimal32(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

std::string WithoutCredentials(std::string_view url) {
  size_t slashes = url.find("//");
  if (slashes == std::string_view::npos) return std::string(url);
  size_t start = slashes + 2;
  size_t end = url.find('/', start);
  if (end == std::string_view::npos) end = url.size();
  std::string_view authority = url.substr(start, end - start);
  size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  std::string cleaned(url.substr(0, start));
  cleaned.append(url.substr(start + at + 1));
  return cleaned;
}

HttpExchange::~HttpExchange() { CloseHandles(); }

void HttpExchange::CloseHandles() {
  if (request_ != nullptr) client_.Close(request_);
  if (connection_ != nullptr) client_.Close(connection_);
  if (session_ != nullptr) client_.Close(session_);
  request_ = connection_ = session_ = nullptr;
}

bool HttpExchange::OpenSession(std::string_view proxy) {
  CloseHandles();
  if (proxy.empty()) {
    session_ = client_.Open(inet::kOpenTypePreconfig, nullptr);
  } else {
    std::string list(proxy);
    session_ = client_.Open(inet::kOpenTypeProxy, list.c_str());
  }
  if (session_ == nullptr) return false;
  client_.SetOption(session_, inet::kOptionConnectTimeout, kPlatformTimeoutMs);
  client_.SetOption(session_, inet::kOptionSendTimeout, kPlatformTimeoutMs);
  client_.SetOption(session_, inet::kOptionReceiveTimeout, kPlatformTimeoutMs);
  return true;
}

void HttpExchange::SplitUrl(inet::UrlParts& parts) {
  std::string canonical(inet::kCanonicalUrlCapacity, '\0');
  uint32_t length = inet::kCanonicalUrlCapacity;
  uint32_t error = 0;
  bool ok = client_.Canonicalize(url_.c_str(), canonical.data(), &length, &error);
  if (!ok && error == inet::kErrorInsufficientBuffer && length > canonical.size()) {
    canonical.assign(length, '\0');
    ok = client_.Canonicalize(url_.c_str(), canonical.data(), &length, &error);
  }
  if (!ok) return;  // every part empty, the scheme unrecognised, port 0
  canonical.resize(std::strlen(canonical.c_str()));
  client_.Crack(canonical.c_str(), &parts);
}

bool HttpExchange::OpenRequest(std::string_view url, std::string_view verb, uint32_t flags) {
  if (session_ == nullptr) return false;
  try {
    url_.assign(TrimLeadingBlanks(url));
    inet::UrlParts parts;
    SplitUrl(parts);
    server_ = parts.host;
    object_ = parts.path;
    port_ = parts.port;
    if (port_ == 0 && parts.scheme == inet::Scheme::kHttp) port_ = 80;
    if (port_ == 0 && parts.scheme == inet::Scheme::kHttps) port_ = 443;
    if (parts.scheme == inet::Scheme::kHttps) flags |= inet::kFlagSecure;
    // Nothing reaches the network for a verb that is no token.
    if (!IsVerb(verb)) return false;
    // A user name always comes with a password, the empty text when the URL gives none
    // ("http://u@host/", "http://u:@host/"): WinINet answers an authentication challenge with
    // the pair, and Wine's takes the length of a null password there and crashes the host.
    const bool hasUser = !parts.user.empty();
    connection_ = client_.Connect(session_, server_.c_str(), port_,
                                  hasUser ? parts.user.c_str() : nullptr,
                                  hasUser || !parts.password.empty() ? parts.password.c_str()
                                                                     : nullptr,
                                  inet::kServiceHttp);
    if (connection_ == nullptr) return false;
    verb_ = UpperVerb(verb);
    flags |=
        inet::kFlagIgnoreRedirectToHttp | inet::kFlagIgnoreRedirectToHttps | inet::kFlagHyperlink;
    request_ = client_.OpenRequest(connection_, verb_.c_str(), object_.c_str(), flags);
  } catch (const std::bad_alloc&) {
  }
  return request_ != nullptr;
}

std::string HttpExchange::BuildHeaderBlock(std::string_view extraHeaders, bool acceptGzip) const {
  std::string block(extraHeaders);
  if (!block.empty() && (block.size() < 2 || block.compare(block.size() - 2, 2, "\r\n") != 0)) {
    block.append("\r\n");
  }
  AppendUnlessPresent(block, "User-Agent: ", kDefaultUserAgentLine);
  AppendUnlessPresent(block, "Accept: ", kDefaultAcceptLine);
  if (block.find("Referer: ") == std::string::npos) {
    AppendLine(block, "Referer: " + WithoutCredentials(url_));
  }
  AppendUnlessPresent(block, "Accept-Language: ", kDefaultAcceptLanguageLine);
  if (acceptGzip) AppendUnlessPresent(block, "Accept-Encoding: ", kDefaultAcceptEncodingLine);
  if (verb_ == "POST") AppendUnlessPresent(block, "Content-Type: ", kFormContentTypeLine);
  return block;
}

bool HttpExchange::SendRequest(std::string_view extraHeaders, bool acceptGzip, const void* body,
                               int32_t bodyLength) {
  if (request_ == nullptr) return false;
  bool sent = false;
  try {
    std::string block = BuildHeaderBlock(extraHeaders, acceptGzip);
    const bool post = verb_ == "POST";
    const bool hasBody = post && body != nullptr && bodyLength > 0;
    sent = client_.Send(request_, block.data(), static_cast<uint32_t>(block.size()),
                        hasBody ? body : nullptr, hasBody ? static_cast<uint32_t>(bodyLength) : 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  CaptureResponse();
  return sent;
}

// The size first, then the value into a buffer with room to spare. Wine reports too small a
// size for values holding non-ASCII bytes (it counts the UTF-16 units of its own copy), then
// fills a buffer of that size with a cut value and reports success; three bytes for every unit
// it counts hold any value its ANSI conversion can give back. Windows reports the exact size and
// gives the same bytes into the larger buffer. Should a platform still ask for more, it gets it.
// With an index, a successful query moves it on by one; a failed one leaves it where it was.
bool HttpExchange::QueryValue(uint32_t level, uint32_t* index, std::string& value) {
  uint32_t length = 0;
  uint32_t error = 0;
  uint32_t probeIndex = index != nullptr ? *index : 0;
  if (client_.Query(request_, level, nullptr, &length, index != nullptr ? &probeIndex : nullptr,
                    &error) ||
      length == 0) {
    return false;
  }
  uint64_t room = static_cast<uint64_t>(length) * 3 + 16;
  for (int attempt = 0; attempt < 4 && room < std::numeric_limits<uint32_t>::max(); ++attempt) {
    value.assign(static_cast<size_t>(room), '\0');
    uint32_t size = static_cast<uint32_t>(room);
    if (client_.Query(request_, level, value.data(), &size, index, &error)) {
      value.resize(::strnlen(value.data(), value.size()));
      return true;
    }
    if (error != inet::kErrorInsufficientBuffer || size <= room) break;
    room = size;
  }
  value.clear();
  return false;
}

std::string HttpExchange::QueryHeaderText(uint32_t level) {
  std::string text;
  if (request_ == nullptr || !QueryValue(level, nullptr, text)) return {};
  return text;
}

void HttpExchange::CaptureResponse() {
  try {
    statusCode_ = ReadDecimal32(QueryHeaderText(inet::kQueryStatusCode));
    contentLength_ = ReadDecimal32(QueryHeaderText(inet::kQueryContentLength));
    location_ = QueryHeaderText(inet::kQueryLocation);
    rawHeaders_ = QueryHeaderText(inet::kQueryRawHeadersCrlf);
    contentType_ = QueryHeaderText(inet::kQueryContentType);
    date_ = QueryHeaderText(inet::kQueryDate);
    contentEncoding_ = 0;
    std::string encoding = QueryHeaderText(inet::kQueryContentEncoding);
    if (encoding == "gzip") {
      contentEncoding_ = 1;
    } else if (encoding == "deflate") {
      contentEncoding_ = 2;
    }
    // One pass over the header block, not a query per Set-Cookie header: a platform that finds
    // the n-th header by walking the block makes the per-index loop cost the square of the
    // header count (thousands of cookies took minutes).
    cookies_.clear();
    cookies_ = SetCookieValues(rawHeaders_);
  } catch (const std::bad_alloc&) {
    // What was captured so far stays.
  }
}

bool HttpExchange::ReadBody() {
  body_.Reset();
  if (request_ == nullptr) return false;
  // A Content-Length sizes the buffer once; the body may still turn out shorter or longer.
  if (contentLength_ > 0 && static_cast<uint64_t>(contentLength_) <= kMaxBodySize &&
      body_.Reserve(static_cast<size_t>(contentLength_)) &&
      body_.capacity() >= platform::kLargeBlockSize) {
    platform::AdviseLargeBlock(body_.spare(), body_.capacity());
  }
  ReadRest();
  if (body_.empty()) {
    body_.Reset();
    return false;
  }
  return true;
}

void HttpExchange::ReadRest() {
  for (;;) {
    uint32_t read = 0;
    if (body_.spareSize() == 0 && !body_.empty()) {
      // The buffer is exactly full (the announced length has come): look for more in a small
      // piece before growing it.
      uint8_t probe[4096];
      if (!client_.Read(request_, probe, sizeof probe, &read) || read == 0) break;
      if (!body_.Append(probe, read, kMaxBodySize)) break;
      continue;
    }
    if (body_.spareSize() == 0 && !body_.GrowSpare(kReadPiece, kMaxBodySize)) break;
    size_t piece = body_.spareSize() < kMaxReadPiece ? body_.spareSize() : kMaxReadPiece;
    if (!client_.Read(request_, body_.spare(), static_cast<uint32_t>(piece), &read) || read == 0) {
      break;
    }
    body_.Commit(read);
  }
}

size_t HttpExchange::ReadBodyInto(uint8_t* region, size_t capacity, inet::WriteGate& gate,
                                  bool& overflowed) {
  body_.Reset();
  overflowed = false;
  if (request_ == nullptr) return 0;
  // A client that fills the buffer in one blocking call cannot be stopped halfway: it reads
  // into a private piece, and only the copy into the region passes the gate.
  const bool throughGate = client_.ReadsThroughGate();
  std::unique_ptr<uint8_t[]> bounce;
  if (!throughGate) bounce.reset(new uint8_t[kReadPiece]);
  size_t got = 0;
  while (got < capacity) {
    uint32_t read = 0;
    if (throughGate) {
      size_t piece = capacity - got < kMaxReadPiece ? capacity - got : kMaxReadPiece;
      if (!client_.ReadGated(request_, region + got, static_cast<uint32_t>(piece), &read, gate) ||
          read == 0) {
        return got;
      }
    } else {
      size_t piece = capacity - got < kReadPiece ? capacity - got : kReadPiece;
      if (!client_.Read(request_, bounce.get(), static_cast<uint32_t>(piece), &read) ||
          read == 0 || !gate.Enter()) {
        return got;
      }
      std::memcpy(region + got, bounce.get(), read);
      gate.Leave();
    }
    got += read;
  }
  // The region is full (the announced length has come): a body that goes on continues in the
  // private buffer, the region's bytes first.
  uint8_t probe[4096];
  uint32_t read = 0;
  if (!client_.Read(request_, probe, sizeof probe, &read) || read == 0) return got;
  if (!body_.Reserve(got + read) || !gate.Enter()) return got;
  body_.Append(region, got, kMaxBodySize);
  gate.Leave();
  overflowed = true;
  // Past the size cap the body ends where it stood, as a growing buffer's would.
  if (body_.Append(probe, read, kMaxBodySize)) ReadRest();
  return got;
}

}  // namespace prisk::http
