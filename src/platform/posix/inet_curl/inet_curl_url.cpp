// URL canonicalisation and splitting for the libcurl backend. WinINet canonicalises before it
// splits, so URLs typed with blanks or GBK bytes reach the server escaped; the Linux build has to
// put the same request line on the wire.
#include "platform/posix/inet_curl/inet_curl_url.h"

#include <vector>

namespace prisk::inet::curl_backend {
namespace {

bool IsSchemeChar(char c, bool first) {
  bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Length of "scheme" before its ':' or 0 when the URL has none.
size_t SchemeLength(std::string_view url) {
  size_t i = 0;
  while (i < url.size() && IsSchemeChar(url[i], i == 0)) ++i;
  return (i > 0 && i < url.size() && url[i] == ':') ? i : 0;
}

bool IsTrailingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    auto byte = static_cast<unsigned char>(ch);
    if (byte <= 0x20 || byte >= 0x7F) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += ch;
    }
  }
}

// RFC 3986 remove_dot_segments on an absolute path ("/a/./b/../c" -> "/a/c"); ".." never climbs
// above the root.
std::string ResolveDotSegments(std::string_view path) {
  std::vector<std::string_view> segments;
  size_t start = 1;  // path[0] is '/'
  bool trailing_slash = false;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    bool last = end == path.size();
    if (segment == ".") {
      trailing_slash = last;
    } else if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      trailing_slash = last;
    } else {
      segments.push_back(segment);
      trailing_slash = false;
    }
    start = end + 1;
  }
  std::string out;
  for (std::string_view segment : segments) {
    out += '/';
    out += segment;
  }
  if (trailing_slash || out.empty()) out += '/';
  return out;
}

}  // namespace

std::string EscapeUnsafeBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

std::optional<std::string> CanonicalUrl(std::string_view url) {
  while (!url.empty() && IsTrailingSpace(url.back())) url.remove_suffix(1);
  size_t scheme_length = SchemeLength(url);
  if (scheme_length == 0) return std::nullopt;

  std::string out;
  out.reserve(url.size() + 16);
  size_t pos = scheme_length + 1;
  out.append(url.substr(0, pos));
  if (url.substr(pos, 2) != "//") {
    // An opaque URL (mailto:, about:): only its bytes need escaping.
    AppendEscaped(out, url.substr(pos));
    return out;
  }
  size_t authority_end = url.find_first_of("/?#", pos + 2);
  if (authority_end == std::string_view::npos) authority_end = url.size();
  AppendEscaped(out, url.substr(pos, authority_end - pos));

  size_t path_end = url.find_first_of("?#", authority_end);
  if (path_end == std::string_view::npos) path_end = url.size();
  std::string path;
  AppendEscaped(path, url.substr(authority_end, path_end - authority_end));
  out += path.empty() ? std::string("/") : ResolveDotSegments(path);
  AppendEscaped(out, url.substr(path_end));
  return out;
}

namespace {

bool CrackInto(std::string_view url, UrlParts* parts) {
  size_t scheme_length = SchemeLength(url);
  if (scheme_length == 0 || url.substr(scheme_length + 1, 2) != "//") return false;
  std::string scheme(url.substr(0, scheme_length));
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  uint16_t default_port = 0;
  if (scheme == "http") {
    parts->scheme = Scheme::kHttp;
    default_port = 80;
  } else if (scheme == "https") {
    parts->scheme = Scheme::kHttps;
    default_port = 443;
  } else if (scheme == "ftp") {
    // WinINet knows the FTP port too; the engine then speaks plain HTTP to it.
    default_port = 21;
  }

  size_t pos = scheme_length + 3;
  size_t authority_end = url.find_first_of("/?#", pos);
  if (authority_end == std::string_view::npos) authority_end = url.size();
  std::string_view authority = url.substr(pos, authority_end - pos);
  bool ok = true;

  size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view userinfo = authority.substr(0, at);
    authority.remove_prefix(at + 1);
    size_t colon = userinfo.find(':');
    std::string_view user = userinfo.substr(0, colon);
    std::string_view password =
        colon == std::string_view::npos ? std::string_view() : userinfo.substr(colon + 1);
    if (user.size() < kUserNameCapacity)
      parts->user = user;
    else
      ok = false;
    if (password.size() < kPasswordCapacity)
      parts->password = password;
    else
      ok = false;
  }

  std::string_view host = authority;
  std::string_view port;
  if (!host.empty() && host.front() == '[') {
    size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    std::string_view rest = host.substr(close + 1);
    host = host.substr(1, close - 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
    }
  } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (host.size() < kHostNameCapacity)
    parts->host = host;
  else
    ok = false;

  parts->port = default_port;
  if (!port.empty()) {
    uint32_t value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<uint32_t>(c - '0');
      if (value > 65535) return false;
    }
    parts->port = static_cast<uint16_t>(value);
  }

  std::string_view path = url.substr(authority_end);
  if (path.size() < kUrlPathCapacity)
    parts->path = path;
  else
    ok = false;
  return ok;
}

}  // namespace

bool CrackUrl(std::string_view url, UrlParts* parts) {
  // A refused URL leaves nothing to connect to. Keeping the parts that did fit would send the
  // request elsewhere: the host's root on the default port for a bad port or an over-long path,
  // or the page without its credentials for an over-long user name.
  *parts = UrlParts{};
  if (CrackInto(url, parts)) return true;
  *parts = UrlParts{};
  return false;
}

}  // namespace prisk::inet::curl_backend
