// Fuzz target: one HTTP exchange against an in-memory client service whose response comes from
// the input: the status and length reading, the header captures (with a client that first
// reports too small a size, as Wine does), the Set-Cookie values taken from the raw block (held
// to the per-index query's rule, written plainly below), the header block with its
// default lines, the body read, and the Date header of the server-time commands through the
// date-time parser.
//
// Input: two flag bytes, a read-piece byte, a short-size byte, then fields separated by byte 01:
// status, Content-Length, raw headers, Content-Type, Date, Content-Encoding, Location,
// Set-Cookie values (separated by byte 02), extra request headers, verb, URL, body.
#include <algorithm>
#include <cstring>

#include "fuzz_input.h"
#include "http/http_exchange.h"
#include "http/server_time.h"
#include "platform/clock.h"

namespace {

namespace inet = prisk::inet;

// The per-index query's rule: the n-th line after the status line, up to the empty line, whose
// name before its first colon is "Set-Cookie" in any case (blanks around it removed), found by
// walking the lines from the start for each n; its value with the blanks around it removed.
std::string BlanksTrimmed(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PerIndexCookies(const std::string& raw) {
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t end = raw.find("\r\n", start);
    lines.push_back(raw.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  std::string joined;
  for (size_t n = 0;; ++n) {
    size_t seen = 0;
    bool found = false;
    for (size_t i = 1; i < lines.size() && !lines[i].empty() && !found; ++i) {
      const size_t colon = lines[i].find(':');
      if (colon == std::string::npos) continue;
      std::string name = BlanksTrimmed(lines[i].substr(0, colon));
      for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (name == "set-cookie" && seen++ == n) {
        if (n != 0) joined += "\r\n";
        joined += BlanksTrimmed(lines[i].substr(colon + 1));
        found = true;
      }
    }
    if (!found) return joined;
  }
}

enum Field {
  kStatus,
  kLength,
  kRaw,
  kType,
  kDate,
  kEncoding,
  kLocation,
  kCookies,
  kExtra,
  kVerb,
  kUrl,
  kBody,
  kFieldCount
};

struct Response {
  bool sendSucceeds = false;
  bool readFailsAtEnd = false;
  uint32_t shortBy = 0;  // the size probe reports this much too little
  uint32_t piece = 1;
  std::string status, raw, body;
  std::vector<std::pair<uint32_t, std::string>> headers;  // each level at most once
  std::vector<std::string> cookies;                       // the Set-Cookie values, by index
};

class FuzzClient final : public inet::Client {
 public:
  explicit FuzzClient(const Response& response) : response_(response) {}

  inet::Handle Open(uint32_t, const char*) override { return Handle(); }
  bool SetOption(inet::Handle, uint32_t, uint32_t) override { return true; }
  bool Canonicalize(const char* url, char* buffer, uint32_t* length, uint32_t* error) override {
    const size_t size = std::strlen(url);
    if (size + 1 > *length) {
      *length = static_cast<uint32_t>(size + 1);
      *error = inet::kErrorInsufficientBuffer;
      return false;
    }
    std::memcpy(buffer, url, size + 1);
    *length = static_cast<uint32_t>(size);
    return true;
  }
  bool Crack(const char* url, inet::UrlParts* parts) override {
    std::string_view text(url);
    size_t scheme = text.find("://");
    if (scheme == std::string_view::npos) return false;
    parts->scheme = text.substr(0, scheme) == "https"  ? inet::Scheme::kHttps
                    : text.substr(0, scheme) == "http" ? inet::Scheme::kHttp
                                                       : inet::Scheme::kUnknown;
    text.remove_prefix(scheme + 3);
    size_t slash = text.find('/');
    parts->host.assign(text.substr(0, slash));
    parts->path.assign(slash == std::string_view::npos ? "/" : text.substr(slash));
    return true;
  }
  inet::Handle Connect(inet::Handle, const char*, uint16_t, const char*, const char*,
                       uint32_t) override {
    return Handle();
  }
  inet::Handle OpenRequest(inet::Handle, const char*, const char*, uint32_t) override {
    return Handle();
  }
  bool Send(inet::Handle, const char* headers, uint32_t length, const void*, uint32_t) override {
    sentHeaders.assign(headers, length);
    sent_ = response_.sendSucceeds;
    return sent_;
  }
  bool Query(inet::Handle, uint32_t level, void* buffer, uint32_t* length, uint32_t* index,
             uint32_t* error) override {
    const std::string* value = Find(level, index != nullptr ? *index : 0);
    if (!sent_ || value == nullptr) {
      *error = inet::kErrorHeaderNotFound;
      return false;
    }
    const uint32_t needed = static_cast<uint32_t>(value->size() + 1);
    if (buffer == nullptr || *length < needed) {
      *length = buffer == nullptr && response_.shortBy != 0
                    ? (needed > response_.shortBy ? needed - response_.shortBy : 1)
                    : needed;
      *error = inet::kErrorInsufficientBuffer;
      return false;
    }
    std::memcpy(buffer, value->c_str(), needed);
    *length = needed - 1;
    if (index != nullptr) ++*index;
    return true;
  }
  bool Read(inet::Handle, void* buffer, uint32_t size, uint32_t* read) override {
    const size_t count = std::min<size_t>({size, response_.piece, response_.body.size() - offset_});
    std::memcpy(buffer, response_.body.data() + offset_, count);
    offset_ += count;
    *read = static_cast<uint32_t>(count);
    return count != 0 || !response_.readFailsAtEnd;
  }
  void Close(inet::Handle) override {}

  std::string sentHeaders;

 private:
  inet::Handle Handle() { return &handle_; }
  const std::string* Find(uint32_t level, uint32_t index) {
    if (level == inet::kQueryStatusCode) return &response_.status;
    if (level == inet::kQueryRawHeadersCrlf) return &response_.raw;
    if (level == inet::kQuerySetCookie) {
      return index < response_.cookies.size() ? &response_.cookies[index] : nullptr;
    }
    for (const auto& [headerLevel, value] : response_.headers) {
      if (headerLevel == level) return index == 0 ? &value : nullptr;
    }
    return nullptr;
  }

  const Response& response_;
  bool sent_ = false;
  size_t offset_ = 0;
  int handle_ = 0;
};

// The text a header query gives: the value up to its first zero byte.
std::string UpToZero(const std::string& value) { return std::string(value.c_str()); }

// The decimal reading as the engine documents it, in 64-bit arithmetic reduced to 32 bits.
int32_t ReferenceDecimal(const std::string& value) {
  std::string_view text(value.c_str());
  size_t i = 0;
  while (i < text.size() && std::strchr(" \t\r\n\v\f", text[i]) != nullptr && text[i] != 0) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = (magnitude * 10 + static_cast<uint64_t>(text[i] - '0')) & 0xFFFFFFFFu;
  }
  if (negative) magnitude = (0x100000000u - magnitude) & 0xFFFFFFFFu;
  return static_cast<int32_t>(static_cast<uint32_t>(magnitude));
}

// The header block by its rules: the caller's lines completed with CR LF, then each default
// line whose searched text the block built so far does not hold.
std::string ReferenceBlock(const std::string& extra, bool acceptGzip, bool post,
                           const std::string& referer) {
  std::string block = extra;
  if (!block.empty() && !block.ends_with("\r\n")) block += "\r\n";
  auto add = [&block](std::string_view searched, std::string_view line) {
    if (block.find(searched) == std::string::npos) block.append(line).append("\r\n");
  };
  add("User-Agent: ", prisk::http::kDefaultUserAgentLine);
  add("Accept: ", prisk::http::kDefaultAcceptLine);
  add("Referer: ", "Referer: " + referer);
  add("Accept-Language: ", prisk::http::kDefaultAcceptLanguageLine);
  if (acceptGzip) add("Accept-Encoding: ", prisk::http::kDefaultAcceptEncodingLine);
  if (post) add("Content-Type: ", prisk::http::kFormContentTypeLine);
  return block;
}

void CheckDate(const std::string& date) {
  using prisk_fuzz::Check;
  const std::optional<std::string> text = prisk::http::DateTextFromHeader(date);
  Check(text.has_value() == (date.find(", ") != std::string::npos),
        "a Date text exactly with \", \"");
  if (!text) return;
  const std::optional<prisk::platform::CalendarTime> fields = prisk::platform::ParseDateTime(*text);
  if (!fields) return;
  Check(fields->month >= 1 && fields->month <= 12 && fields->day >= 1 && fields->day <= 31 &&
            fields->hour < 24 && fields->minute < 60 && fields->second < 60,
        "parsed fields in range");
  prisk::platform::LocalSeconds(*fields);
  const double ole = prisk::http::OleDateFromFields(*fields);
  Check(ole > -700000.0 && ole < 3000000.0, "date value within the years 0..9999");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  const uint8_t flags = TakeByte(data, size);
  const uint8_t present = TakeByte(data, size);
  Response response;
  response.piece = 1u + TakeByte(data, size) * 37u;
  response.shortBy = TakeByte(data, size) % 8;
  std::vector<std::string> f = SplitFields(AsText(data, size), kFieldCount);
  response.sendSucceeds = flags & 1;
  response.readFailsAtEnd = flags & 4;
  const bool acceptGzip = flags & 2;
  const bool readBody = flags & 8;
  response.status = f[kStatus];
  response.raw = f[kRaw];
  response.body = f[kBody];
  // A header whose bit is clear is absent; an empty one present is a header with no value.
  const std::pair<uint32_t, Field> optional[] = {{inet::kQueryContentLength, kLength},
                                                 {inet::kQueryContentType, kType},
                                                 {inet::kQueryDate, kDate},
                                                 {inet::kQueryContentEncoding, kEncoding},
                                                 {inet::kQueryLocation, kLocation}};
  for (size_t i = 0; i < std::size(optional); ++i) {
    if (present & (1u << i))
      response.headers.emplace_back(optional[i].first, f[optional[i].second]);
  }
  std::vector<std::string> cookies;
  if (present & 0x20) {
    cookies = {""};
    for (char c : f[kCookies]) {
      if (c == '\x02') {
        cookies.emplace_back();
      } else {
        cookies.back() += c;
      }
    }
    response.cookies = cookies;
  }

  FuzzClient client(response);
  prisk::http::HttpExchange exchange(client);
  Check(exchange.OpenSession(""), "a session opens");
  if (!exchange.OpenRequest(f[kUrl], f[kVerb], 0)) return 0;
  const bool post = exchange.verb() == "POST";
  const bool sent = exchange.SendRequest(f[kExtra], acceptGzip, f[kBody].data(),
                                         static_cast<int32_t>(f[kBody].size()));
  Check(sent == response.sendSucceeds, "the send result is the client's");
  Check(client.sentHeaders == ReferenceBlock(f[kExtra], acceptGzip, post,
                                             prisk::http::WithoutCredentials(exchange.url())),
        "the header block follows the default-line rules");

  auto header = [&](Field field, uint32_t bit) {
    return sent && (present & bit) ? UpToZero(f[field]) : std::string();
  };
  Check(exchange.statusCode() == (sent ? ReferenceDecimal(response.status) : 0), "status code");
  Check(exchange.contentLength() == (sent && (present & 1) ? ReferenceDecimal(f[kLength]) : 0),
        "content length");
  Check(exchange.rawHeaders() == (sent ? UpToZero(response.raw) : std::string()), "raw headers");
  Check(exchange.contentType() == header(kType, 2), "content type");
  Check(exchange.date() == header(kDate, 4), "date");
  const std::string encoding = header(kEncoding, 8);
  Check(exchange.contentEncoding() == (encoding == "gzip"      ? 1
                                       : encoding == "deflate" ? 2
                                                               : 0),
        "content encoding");
  Check(exchange.location() == header(kLocation, 16), "location");
  const std::string joined = sent ? PerIndexCookies(UpToZero(response.raw)) : std::string();
  Check(exchange.cookies() == joined, "cookies as the per-index query gives them, by CR LF");

  if (readBody && exchange.contentLength() <= (1 << 20)) {
    const bool read = exchange.ReadBody();
    Check(read == !response.body.empty(), "a body read exactly when bytes came");
    const prisk::ByteBuffer& body = exchange.body();
    Check(
        body.size() == response.body.size() &&
            (body.size() == 0 || std::memcmp(body.data(), response.body.data(), body.size()) == 0),
        "the body as delivered");
  }
  exchange.CloseHandles();

  CheckDate(exchange.date());
  CheckDate(f[kDate]);
  return 0;
}
