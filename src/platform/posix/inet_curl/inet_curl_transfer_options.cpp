// How a request's settings and WinINet flags become libcurl options: what WinINet does by
// itself (redirects, cookies, authentication, certificate checks) is switched on here, and what
// libcurl does but WinINet does not (decoding bodies, other protocols, Expect) is switched off.
#include <string>
#include <string_view>

#include "platform/inet.h"
#include "platform/posix/inet_curl/inet_curl_request_headers.h"
#include "platform/posix/inet_curl/inet_curl_share.h"
#include "platform/posix/inet_curl/inet_curl_tls.h"
#include "platform/posix/inet_curl/inet_curl_transfer.h"

namespace prisk::inet::curl_backend {
namespace {

// Large reads keep a 200 MB body near the speed of curl itself.
constexpr long kReceiveBufferSize = 512 * 1024;
constexpr long kMaxRedirects = 30;

// libcurl leaves a URL's fragment out of the request; WinINet sends it as part of the object
// ("GET /f?q=1#frag"). A URL handle whose query, or path when there is no query, ends with the
// fragment puts it on the request line as it stands, in the absolute form sent to a proxy too;
// a Location that is followed is parsed afresh. Null when libcurl refuses the pieces.
CURLU* UrlKeepingFragment(const std::string& url, size_t hash) {
  CURLU* handle = curl_url();
  if (!handle) return nullptr;
  std::string base = url.substr(0, hash);
  std::string_view fragment = std::string_view(url).substr(hash);
  size_t query = base.find('?');
  bool ok = curl_url_set(handle, CURLUPART_URL, base.c_str(), CURLU_PATH_AS_IS) == CURLUE_OK;
  if (ok && query != std::string::npos) {
    std::string kept = base.substr(query + 1);
    kept += fragment;
    ok = curl_url_set(handle, CURLUPART_QUERY, kept.c_str(), 0) == CURLUE_OK;
  } else if (ok) {
    char* path = nullptr;
    ok = curl_url_get(handle, CURLUPART_PATH, &path, 0) == CURLUE_OK;
    if (ok) {
      std::string kept = path;
      kept += fragment;
      ok = curl_url_set(handle, CURLUPART_PATH, kept.c_str(), 0) == CURLUE_OK;
    }
    curl_free(path);
  }
  if (!ok) {
    curl_url_cleanup(handle);
    return nullptr;
  }
  return handle;
}

}  // namespace

void Transfer::Configure(const RequestSettings& settings, const char* headers,
                         uint32_t headers_length, const void* body, uint32_t body_length) {
  CURL* e = easy_;
  size_t hash = settings.url.find('#');
  if (hash != std::string::npos) url_ = UrlKeepingFragment(settings.url, hash);
  if (url_) {
    curl_easy_setopt(e, CURLOPT_CURLU, url_);
  } else {
    curl_easy_setopt(e, CURLOPT_URL, settings.url.c_str());
  }
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(e, CURLOPT_HTTP_TRANSFER_DECODING, 1L);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);

  if (settings.connect_timeout_ms) {
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout_ms));
  }
  // WinINet's send and receive time-outs bound the silence of one wait, not the average speed
  // (which libcurl's low-speed limit watches): Drive keeps them, from the progress counts and
  // the moments a connection is opened and ready.
  send_silence_ms_ = settings.send_timeout_ms;
  receive_silence_ms_ = settings.receive_timeout_ms;
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &Transfer::OnSocketOpened);
  curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, this);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, this);

  if (settings.proxy_list_given) {
    bool secure = std::string_view(settings.url).substr(0, 8) == "https://";
    const std::string& proxy = secure ? settings.proxies.https : settings.proxies.http;
    // An empty proxy goes direct; an empty no-proxy list keeps no_proxy from bypassing the list.
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    proxy_auth_ = proxy.find('@') != std::string::npos;
  }

  following_ = !(settings.flags & kFlagNoAutoRedirect);
  if (following_) {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    // POSTREDIR 0: a POST becomes a GET on 301, 302 and 303 and stays a POST on 307 and 308,
    // which is what WinINet does.
    curl_easy_setopt(e, CURLOPT_POSTREDIR, 0L);
  }

  if (!(settings.flags & kFlagNoCookies)) {
    curl_easy_setopt(e, CURLOPT_SHARE, CookieShare());
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
  }

  server_auth_ = !(settings.flags & kFlagNoAuth) && !settings.user.empty();
  if (server_auth_) {
    curl_easy_setopt(e, CURLOPT_USERNAME, settings.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, settings.password.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
  }

  // libcurl fails the whole request on a Content-Length it cannot read ("-1", "abc") where
  // WinINet reads the body to the connection's end, so the body's end is found here instead.
  // Not when credentials may be answered: libcurl, not knowing a challenge's body length, would
  // drop the connection between the rounds, and NTLM is bound to one connection.
  own_length_ = !server_auth_ && !proxy_auth_;
  if (own_length_) curl_easy_setopt(e, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);

  // An unknown issuer is refused whatever the flags, as on Windows.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST,
                   (settings.flags & kFlagIgnoreCertCnInvalid) ? 0L : 2L);
  if (settings.flags & kFlagIgnoreCertDateInvalid) IgnoreCertificateDates(e);

  bool post = settings.verb == "POST";
  std::string_view block(headers ? headers : "", headers ? headers_length : 0);
  for (const std::string& line : RequestHeaderLines(block, post)) {
    curl_slist* grown = curl_slist_append(header_list_, line.c_str());
    if (grown) header_list_ = grown;
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, header_list_);

  if (post) {
    // The engine keeps the body alive until the request is closed: no copy needed.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(body ? body_length : 0));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body && body_length ? body : "");
  } else if (settings.verb == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (settings.verb != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, settings.verb.c_str());
  }
}

}  // namespace prisk::inet::curl_backend
