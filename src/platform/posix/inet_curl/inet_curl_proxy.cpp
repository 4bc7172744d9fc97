// Parsing of WinINet proxy lists for the libcurl backend.
#include "platform/posix/inet_curl/inet_curl_proxy.h"

#include <string_view>

namespace prisk::inet::curl_backend {
namespace {

// Cuts a proxy list into entries and settles one proxy URL for http and one for https.
// ParseProxyList files each entry under its protocol, or under none, after ProxyUrl has completed
// it with a scheme and port. The fallbacks are chosen only once the whole list is read, so the
// order of entries of different protocols does not matter.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

// "[scheme://]host[:port][/]" as a libcurl proxy URL of the given default scheme.
std::string ProxyUrl(std::string_view server, std::string_view default_scheme,
                     std::string_view default_port) {
  std::string scheme(default_scheme);
  if (size_t sep = server.find("://"); sep != std::string_view::npos) {
    std::string given = Lower(server.substr(0, sep));
    // A SOCKS entry keeps SOCKS whatever prefix it was written with.
    if (default_scheme == "http") scheme = given;
    server.remove_prefix(sep + 3);
  }
  while (!server.empty() && server.back() == '/') server.remove_suffix(1);
  if (server.empty()) return {};
  std::string url = scheme + "://" + std::string(server);
  // The port's colon is looked for only after a closing bracket: "[::1]" gets ":80" added, while
  // "[::1]:3128" is kept.
  size_t host_end = server.front() == '[' ? server.find(']') : 0;
  if (host_end == std::string_view::npos) host_end = 0;
  if (server.find(':', host_end) == std::string_view::npos) {
    url += ':';
    url += default_port;
  }
  return url;
}

}  // namespace

ProxyList ParseProxyList(const char* list) {
  std::string any, http, https, socks;
  std::string_view rest = list ? list : "";
  while (!rest.empty()) {
    size_t start = rest.find_first_not_of(" ;\t");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    size_t end = rest.find_first_of(" ;\t");
    std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);

    size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (any.empty()) any = ProxyUrl(entry, "http", "80");
      continue;
    }
    std::string protocol = Lower(entry.substr(0, equals));
    std::string_view server = entry.substr(equals + 1);
    // The first usable entry of a protocol wins; later ones fall through and are dropped.
    if (protocol == "http" && http.empty()) {
      http = ProxyUrl(server, "http", "80");
    } else if (protocol == "https" && https.empty()) {
      https = ProxyUrl(server, "http", "80");
    } else if (protocol == "socks" && socks.empty()) {
      socks = ProxyUrl(server, "socks4", "1080");
    }
  }
  ProxyList result;
  result.http = !http.empty() ? http : !any.empty() ? any : socks;
  result.https = !https.empty() ? https : !any.empty() ? any : socks;
  return result;
}

}  // namespace prisk::inet::curl_backend
