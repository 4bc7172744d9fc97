// WinINet's proxy-list syntax turned into the proxy libcurl uses for each scheme.
#pragma once

#include <string>

namespace prisk::inet::curl_backend {

// Proxy URLs as libcurl takes them ("http://host:port", "socks4://host:port"); empty when the
// scheme goes direct.
struct ProxyList {
  std::string http;
  std::string https;
};

// Entries are separated by blanks or ";". "host:port" and "http://host:port" serve every
// scheme; "http=..." and "https=..." serve their own; "socks=host:port" is a SOCKS4 proxy for each
// scheme without an entry of its own. Other protocols' entries ("ftp=...") are ignored. A proxy
// without a port gets WinINet's default: 80, or 1080 for SOCKS.
ProxyList ParseProxyList(const char* list);

}  // namespace prisk::inet::curl_backend
