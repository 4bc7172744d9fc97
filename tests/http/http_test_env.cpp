// The HTTP suites' shared helpers: servers.json, URLs, argument records, answers, wire parsing.
#include "http_test_env.h"

#include "support/test_files.h"

#include <algorithm>
#include <cctype>

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#endif

namespace http_test {
namespace {

using prisk_test::ReadWholeFile;

// The fixture's folder.
std::string StateDir() { return prisk_test::BuildFolderPath("http_servers"); }

// Works in stages, and the first failure returns with found still false and error set, which is
// the text REQUIRE_SERVERS prints when it skips a test.
Servers LoadServers() {
  Servers s;
  // Set before anything can fail, so that StateFile has its folder even when servers.json cannot
  // be read.
  s.stateDir = StateDir();
  std::string text;
  if (!ReadWholeFile(s.stateDir + "/servers.json", text)) {
    s.error = "cannot read " + s.stateDir + "/servers.json";
    return s;
  }
  // The third argument turns parse exceptions off: broken JSON comes back as a discarded value,
  // which the next line tests.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    s.error = "servers.json is not a JSON object";
    return s;
  }
  // A name missing from the file gives port 0, which tests can take as "no such server", as
  // GarbageTlsHandshake does with tlsGarbage.
  auto port = [&](const char* name) { return j.value(name, 0); };
  s.http = port("http");
  s.reset = port("reset");
  s.refused = port("refused");
  s.tlsGood = port("tls_good");
  s.tlsGarbage = port("tls_garbage");
  s.tlsCut = port("tls_cut");
  s.tlsWrongName = port("tls_wrong_name");
  s.tlsExpired = port("tls_expired");
  s.tlsUnknownCa = port("tls_unknown_ca");
  s.nginx = port("nginx");
  s.proxy = port("proxy");
  s.caTrusted = j.value("ca_trusted", false);
  if (j.contains("proxy_target") && j["proxy_target"].is_string()) {
    s.proxyTarget = j["proxy_target"].get<std::string>();
  }
  // Only the http port decides; the other servers may be absent without skipping every suite.
  s.found = s.http != 0;
  if (!s.found) s.error = "servers.json names no http port";
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 0x7F would be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string HeaderName(std::string_view line) {
  // Without a colon find gives npos, and min turns that into the line's length, so the whole line
  // counts as the name.
  return Lower(line.substr(0, std::min(line.find(':'), line.size())));
}

}  // namespace

const Servers& TestServers() {
  // Loaded on the first call and kept for the whole process, a failed load included; a
  // servers.json written later is not seen.
  static const Servers servers = LoadServers();
  return servers;
}

bool UnderWine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // Wine's ntdll exports this function and Windows' own does not, so its presence alone tells them
  // apart.
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

std::string Url(int port, std::string_view path, std::string_view host) {
  return "http://" + std::string(host) + ":" + std::to_string(port) + std::string(path);
}

std::string HttpsUrl(int port, std::string_view path) {
  return "https://localhost:" + std::to_string(port) + std::string(path);
}

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Taken as unsigned so that the shift stays within 0 to 15: byte 0xE9 gives digits 14 and 9,
  // "e9".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Free-form values go as hex, so that "&", "=", spaces or line ends in them cannot break the
// query. Status 404 with body "hi" and nothing else set gives "/craft?status=404&body=6869".
std::string CraftUrl(const Craft& c) {
  std::string path = "/craft?status=" + std::to_string(c.status);
  if (!c.contentType.empty()) path += "&ct=" + Hex(c.contentType);
  if (!c.contentEncoding.empty()) path += "&ce=" + Hex(c.contentEncoding);
  if (!c.compress.empty()) path += "&compress=" + c.compress;
  if (c.chunked) path += "&chunked=1";
  if (!c.location.empty()) path += "&loc=" + Hex(c.location);
  // The word goes unencoded here, which keeps it apart from a date text, always sent as hex.
  if (c.date == "none") {
    path += "&date=none";
  } else if (!c.date.empty()) {
    path += "&date=" + Hex(c.date);
  }
  path += "&body=" + Hex(c.body);
  return Url(TestServers().http, path);
}

HttpArgs& HttpArgs::Headers(std::string_view h) {
  headers = {{"text_hex", prisk_test::ToHex(h)}};
  return *this;
}

HttpArgs& HttpArgs::Body(std::string_view b) {
  // Hex carries the exact bytes through JSON, whose strings must be UTF-8. Body, BodyBytes and
  // BodyArg set the same field, so the last call wins.
  body = {{"text_hex", prisk_test::ToHex(b)}};
  return *this;
}

HttpArgs& HttpArgs::BodyBytes(std::string_view b) {
  body = {{"bin_hex", prisk_test::ToHex(b)}};
  return *this;
}

json HttpArgs::Args() const {
  // A URL holding bytes above 0x7F goes as those exact (ANSI) bytes.
  const bool ascii = std::all_of(url.begin(), url.end(), [](char c) { return (c & 0x80) == 0; });
  json address = ascii ? json{{"text", url}} : json{{"text_hex", prisk_test::ToHex(url)}};
  // The order is the commands' argument order. Unset arguments stay in as "omit" records, because
  // dropping one would shift those after it.
  json out = json::array({address, verb, proxy, headers, body, gzip, flags});
  out.push_back(cookieVar.empty() ? json{{"omit", true}} : json{{"out_text", cookieVar}});
  out.push_back(headerVar.empty() ? json{{"omit", true}} : json{{"out_text", headerVar}});
  return out;
}

json Http(prisk_test::HostSession& host, const char* command, const HttpArgs& args) {
  return host.Call(command, args.Args());
}

std::string ResultBytes(const json& answer) {
  // An answer without a result gives an empty object, so the lookup below falls through to "".
  const json& r = answer.value("result", json::object());
  if (r.contains("bytes_hex") && r["bytes_hex"].is_string()) {
    return prisk_test::FromHex(r["bytes_hex"].get<std::string>());
  }
  return "";
}

std::string ResultText(const json& answer) {
  const json& r = answer.value("result", json::object());
  if (r.contains("hex") && r["hex"].is_string()) {
    return prisk_test::FromHex(r["hex"].get<std::string>());
  }
  return "";
}

bool IsNull(const json& answer) {
  const json& r = answer.value("result", json::object());
  // The key must be present and null; an answer with no result at all is not counted as null.
  return (r.contains("text") && r["text"].is_null()) ||
         (r.contains("bytes") && r["bytes"].is_null());
}

std::string OutText(const json& answer, const std::string& var) {
  const json& outs = answer.value("outs", json::object());
  // A missing variable fails the test but lets it go on, unlike a null one, which quietly gives
  // "". The check must also come first, since indexing a const object by an absent key is not
  // allowed.
  if (!outs.contains(var)) {
    ADD_FAILURE() << "output variable " << var << " missing in " << answer.dump();
    return "";
  }
  const json& v = outs[var];
  if (v.contains("hex") && v["hex"].is_string()) {
    return prisk_test::FromHex(v["hex"].get<std::string>());
  }
  return "";
}

int ResultInt(const json& answer) {
  const json& r = answer.value("result", json::object());
  // -1 marks an answer without an integer, keeping it apart from status 0, a failed request.
  return r.contains("int") ? r["int"].get<int>() : -1;
}

long long ResultInt64(const json& answer) {
  const json& r = answer.value("result", json::object());
  if (!r.contains("int64")) return -1;
  const json& v = r["int64"];
  // The number may arrive as a JSON string or a JSON number; both forms are read.
  return v.is_string() ? std::stoll(v.get<std::string>()) : v.get<long long>();
}

WireRequest ParseWire(std::string_view raw) {
  WireRequest w;
  // The first blank line ends the head, so later ones stay in the body. Without one, parsed stays
  // false and all fields empty.
  size_t end = raw.find("\r\n\r\n");
  if (end == std::string_view::npos) return w;
  std::string_view head = raw.substr(0, end);
  w.body = std::string(raw.substr(end + 4));
  size_t pos = 0;
  bool first = true;
  while (pos <= head.size()) {
    size_t next = head.find("\r\n", pos);
    // The last header line has no CR LF of its own, as the search above cut it off. For "GET /
    // HTTP/1.1", "Host: a" the head is 23 long: the second line runs from 16 to 23, then pos
    // becomes 25 and the loop ends.
    if (next == std::string_view::npos) next = head.size();
    std::string line(head.substr(pos, next - pos));
    if (first) {
      w.requestLine = line;
      first = false;
    } else {
      w.headerLines.push_back(line);
    }
    pos = next + 2;
  }
  w.parsed = true;
  return w;
}

std::vector<std::string> BlockLines(const WireRequest& wire) {
  // Must be lower case, since HeaderName lowers each name before the comparison.
  static const char* const kClientOwn[] = {
      "host",   "connection",    "content-length",   "cache-control", "pragma",
      "cookie", "authorization", "proxy-connection", "via",           "x-forwarded-for"};
  std::vector<std::string> out;
  for (const std::string& line : wire.headerLines) {
    std::string name = HeaderName(line);
    if (std::find(std::begin(kClientOwn), std::end(kClientOwn), name) == std::end(kClientOwn)) {
      out.push_back(line);
    }
  }
  return out;
}

std::string HeaderValue(const WireRequest& wire, std::string_view name) {
  for (const std::string& line : wire.headerLines) {
    if (HeaderName(line) == Lower(name)) {
      size_t colon = line.find(':');
      // Skips only leading spaces; trailing ones stay. A header with an empty value gives "", the
      // same as an absent one.
      size_t start = line.find_first_not_of(' ', colon + 1);
      return start == std::string::npos ? "" : line.substr(start);
    }
  }
  return "";
}

// Reads the file afresh on each call, so text added to a log between two calls is seen.
std::string StateFile(const std::string& relative) {
  std::string content;
  ReadWholeFile(TestServers().stateDir + "/" + relative, content);
  return content;
}

}  // namespace http_test
