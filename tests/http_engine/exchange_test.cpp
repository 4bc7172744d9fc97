// The request engine over the in-memory client: the header block to the byte, the calls and
// their arguments, the captured response and the body read.
#include <gtest/gtest.h>

#include <string>

#include "fake_client.h"
#include "http/http_exchange.h"

namespace {

using prisk::http::HttpExchange;
using prisk_test::FakeClient;
namespace inet = prisk::inet;

// These two lines come from the engine's own constants, so the cases check where they stand and
// when they are left out, not their wording. The three below are spelled out here, so a change of
// their text in the engine fails the tests. None carries its CR LF, which Lines adds.
const std::string kUserAgent(prisk::http::kDefaultUserAgentLine);
const std::string kAccept(prisk::http::kDefaultAcceptLine);
const std::string kLanguage = "Accept-Language: zh-cn";
const std::string kEncoding = "Accept-Encoding: gzip, deflate";
const std::string kForm = "Content-Type: application/x-www-form-urlencoded";

// Ends each line, the last included, with CR LF and adds no blank line after them, which is the
// form in which the engine hands its block to Send.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string block;
  for (const std::string& line : lines) block += line + "\r\n";
  return block;
}

// Runs open, request and send against the fake, which then holds what was sent.
void Exchange(FakeClient& client, const std::string& url, const std::string& verb,
              const std::string& headers, bool gzip, const std::string* body = nullptr) {
  // The exchange is local, so its destructor has closed the handles by the time the caller looks
  // at the client. A failed ASSERT here leaves just this helper; the calling test runs on.
  HttpExchange exchange(client);
  ASSERT_TRUE(exchange.OpenSession(""));
  ASSERT_TRUE(exchange.OpenRequest(url, verb, 0));
  // The result is not checked, because callers judge by what the fake recorded. A null body goes
  // on as a null pointer with length 0, not as a pointer to an empty string.
  exchange.SendRequest(headers, gzip, body ? body->data() : nullptr,
                       body ? static_cast<int32_t>(body->size()) : 0);
}

// One header block: extra is what the caller supplies, expected the whole block as the client must
// receive it, order and line ends included.
struct HeaderCase {
  const char* name;
  std::string url, verb, extra;
  bool gzip;
  std::string expected;
};

// The expected order is the caller's lines, then User-Agent, Accept, Referer, language, encoding
// if gzip is asked for, and the form type for a POST. A default is dropped when its name, colon
// and blank occur somewhere in the caller's text: "X-B: Referer: y" contains "Referer: ", so no
// Referer is added.
TEST(HttpExchangeHeaders, BlockIsBuiltToTheByte) {
  const std::string u = "http://h/p";
  const std::string ref = "Referer: http://h/p";
  const HeaderCase cases[] = {
      {"no extra headers", u, "GET", "", true,
       Lines({kUserAgent, kAccept, ref, kLanguage, kEncoding})},
      {"a line without CR LF is completed", u, "GET", "X-A: 1", false,
       Lines({"X-A: 1", kUserAgent, kAccept, ref, kLanguage})},
      {"lower-case user-agent does not count", u, "GET", "user-agent: x\r\n", false,
       Lines({"user-agent: x", kUserAgent, kAccept, ref, kLanguage})},
      {"User-Agent suppresses the default", u, "GET", "User-Agent: x\r\n", false,
       Lines({"User-Agent: x", kAccept, ref, kLanguage})},
      {"no blank after the colon does not count", u, "GET", "User-Agent:x", false,
       Lines({"User-Agent:x", kUserAgent, kAccept, ref, kLanguage})},
      {"Referer inside another value counts", u, "GET", "X-B: Referer: y", false,
       Lines({"X-B: Referer: y", kUserAgent, kAccept, kLanguage})},
      {"post gets the form type", u, "post", "", false,
       Lines({kUserAgent, kAccept, ref, kLanguage, kForm})},
      {"post keeps the caller's type", u, "POST", "Content-Type: text/plain", false,
       Lines({"Content-Type: text/plain", kUserAgent, kAccept, ref, kLanguage})},
      {"put gets no type", u, "PUT", "", false, Lines({kUserAgent, kAccept, ref, kLanguage})},
      {"credentials leave the Referer", "http://user:pw@h:8080/a@b?c", "", "", false,
       Lines({kUserAgent, kAccept, "Referer: http://h:8080/a@b?c", kLanguage})},
      {"leading blanks leave the URL, trailing ones stay", " \t\r\nhttp://h/p ", "", "", false,
       Lines({kUserAgent, kAccept, "Referer: http://h/p ", kLanguage})},
      {"an empty block stays empty before the defaults", u, "GET", "", false,
       Lines({kUserAgent, kAccept, ref, kLanguage})},
  };
  // The fake cracks every URL into the same default parts, so the differences between the expected
  // Referer lines can come from the URL text alone.
  for (const HeaderCase& c : cases) {
    FakeClient client;
    Exchange(client, c.url, c.verb, c.extra, c.gzip);
    EXPECT_EQ(client.sentHeaders, c.expected) << c.name;
  }
}

TEST(HttpExchangeHeaders, VerbAndBodyRules) {
  const std::string body = "a=1&b=2";
  // Each verb is offered the same body, and just the POST may pass it on. In the double-byte case,
  // upper-casing byte by byte would turn 0x61 into 0x41 and so change the character; the x after
  // it is a plain letter and becomes X.
  struct Case {
    std::string verb, expectedVerb;
    bool bodySent;
  } cases[] = {
      {"", "GET", false},
      {"post", "POST", true},
      {"Put", "PUT", false},
      {"head", "HEAD", false},
      {"GET", "GET", false},
      // A double-byte character is left alone, trail byte included ("\xC6\x61" is one).
      {"\xC6\x61x", "\xC6\x61X", false},
  };
  for (const Case& c : cases) {
    FakeClient client;
    Exchange(client, "http://h/", c.verb, "", false, &body);
    EXPECT_EQ(client.openRequestVerb, c.expectedVerb);
    EXPECT_EQ(client.sentBodyNull, !c.bodySent) << c.verb;
    if (c.bodySent) {
      EXPECT_EQ(client.sentBody, body);
    }
  }
  // A POST without a body is still sent, with a null body pointer.
  FakeClient empty;
  Exchange(empty, "http://h/", "POST", "", false);
  EXPECT_TRUE(empty.sentBodyNull);
}

// A URL port of 0 means that none was given, and the scheme supplies it: 80 for http, 443 for
// https. A given port such as 8443 is kept, and an unknown scheme has no default, so 0 stays.
TEST(HttpExchangeCalls, SessionRequestFlagsAndPorts) {
  struct Case {
    inet::Scheme scheme;
    uint16_t urlPort;
    uint16_t port;
    uint32_t extraFlags;
  } cases[] = {
      {inet::Scheme::kHttp, 0, 80, 0},
      {inet::Scheme::kHttps, 0, 443, inet::kFlagSecure},
      {inet::Scheme::kHttps, 8443, 8443, inet::kFlagSecure},
      {inet::Scheme::kUnknown, 0, 0, 0},
  };
  for (const Case& c : cases) {
    FakeClient client;
    client.parts.scheme = c.scheme;
    client.parts.port = c.urlPort;
    client.parts.host = "example.test";
    client.parts.path = "/a?b=1";
    HttpExchange exchange(client);
    ASSERT_TRUE(exchange.OpenSession("proxy:3128"));
    ASSERT_TRUE(exchange.OpenRequest("x://example.test/a?b=1", "get", inet::kFlagNoCookies));
    EXPECT_EQ(client.connectPort, c.port);
    EXPECT_EQ(client.connectServer, "example.test");
    EXPECT_EQ(client.openRequestObject, "/a?b=1");
    EXPECT_TRUE(client.connectUserNull && client.connectPasswordNull);
    // Compared for equality, so a stray bit fails too: the caller's flag must survive, 0xC400 is
    // added to each request, and https adds the secure flag.
    EXPECT_EQ(client.openRequestFlags, inet::kFlagNoCookies | 0xC400u | c.extraFlags);
    // The whole log up to here. The options are set on the session before the connection is made,
    // and no close appears because the exchange is still alive.
    const std::vector<std::string> expected = {"open 3 proxy:3128", "option 2 90000",
                                               "option 5 90000",    "option 6 90000",
                                               "canonicalize 2084", "crack x://example.test/a?b=1",
                                               "connect 3",         "request"};
    EXPECT_EQ(client.calls, expected);
  }
}

TEST(HttpExchangeCalls, CredentialsAndCanonicalRetry) {
  FakeClient client;
  client.parts.scheme = inet::Scheme::kHttp;
  client.parts.user = "user";
  client.parts.password = "pw";
  // 9 characters and 3000 more make 3009, or 3010 with the terminating NUL, too long for the first
  // buffer of 2084.
  client.canonical = "http://h/" + std::string(3000, 'a');
  HttpExchange exchange(client);
  ASSERT_TRUE(exchange.OpenSession(""));
  ASSERT_TRUE(exchange.OpenRequest("http://user:pw@h/", "", 0));
  // An empty proxy string becomes access type 0 with a null proxy, where a named proxy gives type
  // 3.
  EXPECT_EQ(client.calls[0], "open 0 (null)");
  // The second try gets the size the first one reported.
  EXPECT_EQ(client.calls[4], "canonicalize 2084");
  EXPECT_EQ(client.calls[5], "canonicalize 3010");
  // The canonical text holds no credentials, so these must have come from the cracked parts.
  EXPECT_EQ(client.connectUser, "user");
  EXPECT_EQ(client.connectPassword, "pw");
}

// An exchange that opened nothing must not call the client, neither from CloseHandles nor from the
// destructor at the end of the inner scope.
TEST(HttpExchangeCalls, CloseOrderAndFreshExchange) {
  FakeClient fresh;
  {
    HttpExchange exchange(fresh);
    exchange.CloseHandles();
  }
  EXPECT_TRUE(fresh.calls.empty());

  FakeClient client;
  client.parts.scheme = inet::Scheme::kHttp;
  Exchange(client, "http://h/", "GET", "", false);
  // The last three calls come from the destructor inside Exchange and run against the order of
  // opening, each handle closed before the one it was made from.
  std::vector<std::string> closes(client.calls.end() - 3, client.calls.end());
  EXPECT_EQ(closes,
            (std::vector<std::string>{"close request", "close connection", "close session"}));
}

TEST(HttpExchangeCapture, ResponseFields) {
  FakeClient client;
  client.parts.scheme = inet::Scheme::kHttp;
  client.response.statusCode = "302";
  client.response.rawHeaders = "HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n";
  // The two cookies share one level and differ by index. The engine has to ask again with the
  // advanced index until the header is not found, then join the values with CR LF between them.
  client.response.headers = {
      {inet::kQueryContentLength, "123"},     {inet::kQueryLocation, "/next"},
      {inet::kQueryContentType, "text/html"}, {inet::kQueryDate, "Tue, 15 Nov 1994 08:12:31 GMT"},
      {inet::kQueryContentEncoding, "gzip"},  {inet::kQuerySetCookie, "a=1; path=/"},
      {inet::kQuerySetCookie, "b=2"}};
  HttpExchange exchange(client);
  ASSERT_TRUE(exchange.OpenSession(""));
  ASSERT_TRUE(exchange.OpenRequest("http://h/", "", 0));
  ASSERT_TRUE(exchange.SendRequest("", false, nullptr, 0));
  EXPECT_EQ(exchange.statusCode(), 302);
  EXPECT_EQ(exchange.contentLength(), 123);
  EXPECT_EQ(exchange.location(), "/next");
  // Compared with RawBlock and not with the scripted text, since the fake puts the two Set-Cookie
  // lines into the block it reports.
  EXPECT_EQ(exchange.rawHeaders(), client.RawBlock());
  EXPECT_EQ(exchange.contentType(), "text/html");
  EXPECT_EQ(exchange.date(), "Tue, 15 Nov 1994 08:12:31 GMT");
  EXPECT_EQ(exchange.contentEncoding(), 1);
  EXPECT_EQ(exchange.cookies(), "a=1; path=/\r\nb=2");
}

// gzip gives 1 and deflate 2; another letter case, a list or an unknown name gives 0.
TEST(HttpExchangeCapture, ContentEncodingIsComparedExactly) {
  const std::pair<const char*, int> cases[] = {{"gzip", 1},          {"deflate", 2}, {"Gzip", 0},
                                               {"gzip, deflate", 0}, {"br", 0},      {"", 0}};
  for (const auto& [value, expected] : cases) {
    FakeClient client;
    client.parts.scheme = inet::Scheme::kHttp;
    // The empty value stands for a response without the header, so the query itself fails and the
    // result is still 0.
    if (*value != '\0') client.response.headers = {{inet::kQueryContentEncoding, value}};
    HttpExchange exchange(client);
    exchange.OpenSession("");
    exchange.OpenRequest("http://h/", "", 0);
    exchange.SendRequest("", false, nullptr, 0);
    EXPECT_EQ(exchange.contentEncoding(), expected) << value;
  }
}

// The script still holds status 200 and a cookie, but after a failed send the getters must show
// zero and empty values.
TEST(HttpExchangeCapture, FailedSendCapturesNothing) {
  FakeClient client;
  client.parts.scheme = inet::Scheme::kHttp;
  client.response.sendSucceeds = false;
  client.response.headers = {{inet::kQuerySetCookie, "a=1"}};
  HttpExchange exchange(client);
  exchange.OpenSession("");
  exchange.OpenRequest("http://h/", "", 0);
  EXPECT_FALSE(exchange.SendRequest("", false, nullptr, 0));
  EXPECT_EQ(exchange.statusCode(), 0);
  EXPECT_EQ(exchange.rawHeaders(), "");
  EXPECT_EQ(exchange.cookies(), "");
  EXPECT_EQ(exchange.contentLength(), 0);
}

// Leading blanks and one sign are accepted, and reading stops at the first character that is no
// digit, so " - 3" gives 0. Overflow keeps the low 32 bits: 2147483648 is 2^31 and becomes
// INT32_MIN, 4294967297 is 2^32 + 1 and becomes 1.
TEST(HttpExchangeCapture, DecimalReading) {
  const std::pair<const char*, int32_t> cases[] = {
      {"200", 200}, {"  \t42x", 42},           {"+7", 7},         {"-5", -5},  {"", 0},
      {"abc", 0},   {"2147483648", INT32_MIN}, {"4294967297", 1}, {" - 3", 0},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(prisk::http::ReadDecimal32(text), expected) << text;
  }
}

// The cut goes up to the last @ of the host part, so a@b@h leaves h. An @ after the first slash of
// the path belongs to the path, and text without a scheme is left unchanged.
TEST(HttpExchangeCapture, WithoutCredentials) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://u:p@h/x", "http://h/x"},
      {"http://u@h", "http://h"},
      {"http://a@b@h/x@y", "http://h/x@y"},
      {"http://h/x@y", "http://h/x@y"},
      {"h@x/y", "h@x/y"},
  };
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(prisk::http::WithoutCredentials(url), expected) << url;
  }
}

struct BodyCase {
  const char* name;
  std::vector<std::string> pieces;
  const char* contentLength;  // null: no header
  bool failsAtEnd;
};

TEST(HttpExchangeBody, ReadsEveryPieceWhateverTheAnnouncedLength) {
  // Two such pieces make 1433600 bytes, more than the 1 MiB allowed for a single read below.
  const std::string big(700 * 1024, 'z');
  const BodyCase cases[] = {
      {"exact length", {"hello ", "world"}, "11", false},
      {"shorter than announced", {"abc"}, "100", false},
      {"longer than announced", {"abcdef", std::string(5000, 'q')}, "3", false},
      {"no length, large body", {big, big}, nullptr, false},
      {"failure after data keeps it", {"partial"}, nullptr, true},
      {"a NUL is data", {std::string("a\0b", 3)}, "3", false},
  };
  for (const BodyCase& c : cases) {
    FakeClient client;
    client.parts.scheme = inet::Scheme::kHttp;
    client.response.bodyPieces = c.pieces;
    client.response.readFailsAtEnd = c.failsAtEnd;
    if (c.contentLength) client.response.headers = {{inet::kQueryContentLength, c.contentLength}};
    HttpExchange exchange(client);
    exchange.OpenSession("");
    exchange.OpenRequest("http://h/", "", 0);
    ASSERT_TRUE(exchange.SendRequest("", false, nullptr, 0));
    // ReadBody reports success once data has arrived, even if the read after it fails.
    ASSERT_TRUE(exchange.ReadBody()) << c.name;
    std::string expected;
    for (const std::string& piece : c.pieces) expected += piece;
    const prisk::ByteBuffer& body = exchange.body();
    // Built from pointer and size, because a C string would end at the NUL in the last case.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data()), body.size()), expected)
        << c.name;
    // Reads go in large pieces, yet each stays bounded.
    EXPECT_LE(client.largestRead, 1024u * 1024u) << c.name;
  }
}

// The default script has no pieces, so the first read succeeds with 0 bytes; ReadBody reports that
// as false.
TEST(HttpExchangeBody, EmptyBodyIsNoBody) {
  FakeClient client;
  client.parts.scheme = inet::Scheme::kHttp;
  HttpExchange exchange(client);
  exchange.OpenSession("");
  exchange.OpenRequest("http://h/", "", 0);
  exchange.SendRequest("", false, nullptr, 0);
  EXPECT_FALSE(exchange.ReadBody());
  EXPECT_TRUE(exchange.body().empty());
}

}  // namespace
