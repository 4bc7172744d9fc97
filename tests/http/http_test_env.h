// What the HTTP suites share: the local servers started by the ctest fixture (ports read from
// servers.json), URLs for them, the nine arguments of the HTTP commands, and the build's quirks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/host_session.h"

namespace http_test {

using nlohmann::json;

struct Servers {
  bool found = false;
  std::string error;  // why servers.json could not be read
  int http = 0;       // the crafted server (tests/servers/crafted_server.py)
  int reset = 0;      // accepts, then resets the connection
  int refused = 0;    // nothing listens there
  int tlsGood = 0, tlsWrongName = 0, tlsExpired = 0, tlsUnknownCa = 0;
  int tlsGarbage = 0, tlsCut = 0;  // a garbage handshake record; a record cut off
  int nginx = 0;
  int proxy = 0;            // tinyproxy
  bool caTrusted = false;   // the system bundle holds the test CA (scripts/test's namespace)
  std::string proxyTarget;  // a name that resolves to 127.0.0.1, empty when none is mapped
  std::string stateDir;     // the fixture's folder: logs, nginx's documents, as this build sees it
};

// Read once; a test that needs the servers calls RequireServers() first.
const Servers& TestServers();

// Skips the current test (GTEST_SKIP from the caller) when the fixture did not run.
#define REQUIRE_SERVERS() \
  do { \
    if (!::http_test::TestServers().found) \
      GTEST_SKIP() << "no local servers: " << ::http_test::TestServers().error \
                   << " (run ctest, whose fixture http_servers_start starts them)"; \
  } while (0)

// True for the Windows build running under Wine (whose WinINet departs from Windows here and
// there); false on Windows itself and on Linux.
bool UnderWine();

// "http://127.0.0.1:PORT" + path (path starts with "/"); host may be given ("localhost").
std::string Url(int port, std::string_view path, std::string_view host = "127.0.0.1");
std::string HttpsUrl(int port, std::string_view path);  // by "localhost", the certificates' name
std::string Hex(std::string_view bytes);                // lower-case hex, for query values

// The crafted server's /craft endpoint; see tests/servers/crafted_server.py.
struct Craft {
  int status = 200;
  std::string contentType;      // empty: no Content-Type header
  std::string contentEncoding;  // empty: none
  std::string compress;         // "gzip", "zlib", "raw" or empty: how the body is coded
  std::string body;
  bool chunked = false;
  std::string location;  // empty: none
  std::string date;      // empty: the current time; "none": no Date header
};
std::string CraftUrl(const Craft& craft);

// The nine arguments of the HTTP commands (完整网址 … 返回网页头); unset ones are left out.
struct HttpArgs {
  std::string url;  // ANSI bytes
  json verb = {{"omit", true}};
  json proxy = {{"omit", true}};
  json headers = {{"omit", true}};
  json body = {{"omit", true}};
  json gzip = {{"omit", true}};
  json flags = {{"omit", true}};
  std::string cookieVar;  // output variable names; empty leaves the argument out
  std::string headerVar;

  HttpArgs(std::string u) : url(std::move(u)) {}  // NOLINT: a URL alone is the common case
  HttpArgs& Verb(std::string v) {
    verb = {{"text", v}};
    return *this;
  }
  HttpArgs& Proxy(std::string p) {
    proxy = {{"text", p}};
    return *this;
  }
  HttpArgs& Headers(std::string_view h);  // exact bytes
  HttpArgs& Body(std::string_view b);     // a text of these bytes
  HttpArgs& BodyBytes(std::string_view b);
  HttpArgs& BodyArg(json record) {
    body = std::move(record);
    return *this;
  }
  HttpArgs& Gzip(bool on) {
    gzip = {{"bool", on}};
    return *this;
  }
  HttpArgs& Flags(int f) {
    flags = {{"int", f}};
    return *this;
  }
  HttpArgs& Outs(std::string cookies, std::string headers) {
    cookieVar = std::move(cookies);
    headerVar = std::move(headers);
    return *this;
  }
  json Args() const;
};

// The command names, as the host knows them.
inline constexpr const char* kReadFile = "澄砾HTTP读文件";
inline constexpr const char* kReadText = "澄砾HTTP读文本";
inline constexpr const char* kReadImage = "澄砾HTTP读图片";
inline constexpr const char* kStatus = "澄砾HTTP取状态";
inline constexpr const char* kRedirect = "澄砾HTTP取跳转地址";
inline constexpr const char* kLength = "澄砾HTTP取文件尺寸";
inline constexpr const char* kServerDate = "澄砾HTTP取时间";
inline constexpr const char* kServerStamp = "澄砾HTTP取时间戳";

// Platform flags of 附加标记.
inline constexpr int kNoAutoRedirect = 0x200000;
inline constexpr int kNoCookies = 0x80000;
inline constexpr int kIgnoreCertCnInvalid = 0x1000;
inline constexpr int kIgnoreCertDateInvalid = 0x2000;

// Runs one HTTP command through the host; the answer must be ok.
json Http(prisk_test::HostSession& host, const char* command, const HttpArgs& args);

// Pieces of answers. Bytes and texts come back as their exact bytes; a null result is "".
// IsNull tells a null result (no body, empty text) apart.
std::string ResultBytes(const json& answer);
std::string ResultText(const json& answer);  // ANSI bytes
bool IsNull(const json& answer);
std::string OutText(const json& answer, const std::string& var);  // ANSI bytes, "" when null
int ResultInt(const json& answer);
long long ResultInt64(const json& answer);

// A request as the echo endpoint returned it.
struct WireRequest {
  std::string requestLine;
  std::vector<std::string> headerLines;  // in order, without CR LF
  std::string body;
  bool parsed = false;
};
WireRequest ParseWire(std::string_view raw);
// The header lines a client adds on its own around the caller's block (Host, Connection,
// Content-Length, cache and cookie lines, Authorization, proxy lines) left out, so that what
// remains is the block the library built.
std::vector<std::string> BlockLines(const WireRequest& wire);
// The value of the first header named name (any case), or "" when absent.
std::string HeaderValue(const WireRequest& wire, std::string_view name);

// The library's default header lines, as they arrive.
inline constexpr const char* kDefaultUserAgent =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727) "
    "PriskHTTP";
inline constexpr const char* kDefaultAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*";
inline constexpr const char* kDefaultLanguage = "Accept-Language: zh-cn";
inline constexpr const char* kDefaultEncoding = "Accept-Encoding: gzip, deflate";
inline constexpr const char* kFormType = "Content-Type: application/x-www-form-urlencoded";

// A file of the fixture's folder (nginx's documents are under "www/"); "" when unreadable.
std::string StateFile(const std::string& relative);

}  // namespace http_test
