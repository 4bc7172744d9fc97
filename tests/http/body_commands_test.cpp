// The three body commands (读文件, 读文本, 读图片): the bytes as received, the text decoded by
// Content-Encoding and Content-Type, and the 返回Cookie / 返回网页头 output variables.
#include <gtest/gtest.h>

#include "http_test_env.h"

namespace {

using namespace http_test;

const char* const kBodyCommands[] = {kReadFile, kReadText, kReadImage};

std::string BodyOf(const char* command, const json& answer) {
  return command == kReadText ? ResultText(answer) : ResultBytes(answer);
}

TEST(BodyCommands, BodyCookiesAndHeadersOfEachCommand) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  for (const char* command : kBodyCommands) {
    SCOPED_TRACE(command);
    json answer = Http(host, command,
                       HttpArgs(Url(TestServers().http, "/cookies/two")).Outs("cookies", "head"));
    EXPECT_EQ(BodyOf(command, answer), "two cookies");
    EXPECT_EQ(OutText(answer, "cookies"), "a=1; path=/\r\nb=2");
    const std::string head = OutText(answer, "head");
    EXPECT_EQ(head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nSet-Cookie: a=1; path=/\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nContent-Length: 11\r\n"), std::string::npos) << head;
  }
  host.ExpectCleanAudit();
}

// 读图片 is 读文件 under another name: the bytes as received, whatever they are.
TEST(BodyCommands, ImageBytesAsReceived) {
  REQUIRE_SERVERS();
  const std::string png(
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89", 33);
  Craft craft;
  craft.contentType = "image/png";
  craft.body = png;
  prisk_test::HostSession host;
  EXPECT_EQ(ResultBytes(Http(host, kReadImage, HttpArgs(CraftUrl(craft)))), png);
  EXPECT_EQ(ResultBytes(Http(host, kReadFile, HttpArgs(CraftUrl(craft)))), png);
  host.ExpectCleanAudit();
}

// An HTTP error is a response: its body and headers come back.
TEST(BodyCommands, ErrorStatusIsAResponse) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  json answer =
      Http(host, kReadText, HttpArgs(Url(TestServers().http, "/status?code=404")).Outs("c", "h"));
  EXPECT_EQ(ResultText(answer), "status 404");
  EXPECT_EQ(OutText(answer, "h").rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);
  host.ExpectCleanAudit();
}

// Both output variables are written on every call: after a failed request they hold the empty
// text, whatever they held before. A variable left out is not written.
TEST(BodyCommands, OutputVariablesOnFailureAndWhenLeftOut) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  const std::string good = Url(TestServers().http, "/cookies/two");
  const std::string refused = Url(TestServers().refused, "/echo");
  for (const char* command : kBodyCommands) {
    SCOPED_TRACE(command);
    json first = Http(host, command, HttpArgs(good).Outs("c", "h"));
    ASSERT_FALSE(OutText(first, "c").empty());
    ASSERT_FALSE(OutText(first, "h").empty());
    json failed = Http(host, command, HttpArgs(refused).Outs("c", "h"));
    EXPECT_TRUE(IsNull(failed)) << failed.dump();
    EXPECT_EQ(OutText(failed, "c"), "");
    EXPECT_EQ(OutText(failed, "h"), "");

    json onlyHead = Http(host, command, HttpArgs(good).Outs("", "h2"));
    EXPECT_EQ(OutText(onlyHead, "h2").rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_FALSE(onlyHead["outs"].contains("c")) << onlyHead.dump();
    EXPECT_EQ(onlyHead["outs"].size(), 1u) << onlyHead.dump();
  }
  host.ExpectCleanAudit();
}

// 204: no body; 读文本 gives the empty text and still writes both variables.
TEST(BodyCommands, NoContent) {
  REQUIRE_SERVERS();
  Craft craft;
  craft.status = 204;
  prisk_test::HostSession host;
  for (const char* command : kBodyCommands) {
    SCOPED_TRACE(command);
    json answer = Http(host, command, HttpArgs(CraftUrl(craft)).Outs("c", "h"));
    EXPECT_TRUE(IsNull(answer)) << answer.dump();
    EXPECT_EQ(OutText(answer, "c"), "");
    EXPECT_EQ(OutText(answer, "h").rfind("HTTP/1.1 204 No Content\r\n", 0), 0u);
  }
  host.ExpectCleanAudit();
}

// A chunked body arrives without its transfer coding.
TEST(BodyCommands, ChunkedBodyJoined) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  EXPECT_EQ(ResultText(Http(host, kReadText, HttpArgs(Url(TestServers().http, "/chunked")))),
            "hello, chunked world");
  Craft craft;
  craft.chunked = true;
  craft.body = std::string("binary\0chunked body of some length", 34);
  EXPECT_EQ(ResultBytes(Http(host, kReadFile, HttpArgs(CraftUrl(craft)))), craft.body);
  host.ExpectCleanAudit();
}

// The connection ends in the middle of the body: what arrived is the body.
TEST(BodyCommands, ConnectionClosedMidBody) {
  REQUIRE_SERVERS();
  std::string expected;
  for (int i = 0; i < 5000; ++i) expected += static_cast<char>(i % 251);
  prisk_test::HostSession host;
  json answer = Http(host, kReadFile,
                     HttpArgs(Url(TestServers().http, "/truncated?sent=5000&length=100000")));
  EXPECT_EQ(ResultBytes(answer), expected);
  host.ExpectCleanAudit();
}

std::string Utf8Chinese() { return "\xE4\xB8\xAD\xE6\x96\x87 ok"; }  // 中文 ok
std::string GbkChinese() { return "\xD6\xD0\xCE\xC4 ok"; }

// 读文本: UTF-8 is converted to ANSI exactly when the lower-cased Content-Type contains
// "utf-8"; the body itself (a meta charset, a byte-order mark) has no say.
TEST(TextDecoding, CharsetByContentTypeOnly) {
  REQUIRE_SERVERS();
  const std::string meta = "<meta charset=\"utf-8\">" + Utf8Chinese();
  const struct {
    const char* contentType;
    std::string body;
    std::string text;
  } cases[] = {
      {"text/html; charset=UTF-8", Utf8Chinese(), GbkChinese()},
      {"text/html; charset=utf-8", Utf8Chinese(), GbkChinese()},
      {"TEXT/HTML; CHARSET=UTF-8", Utf8Chinese(), GbkChinese()},
      {"application/json;charset=\"utf-8\"", Utf8Chinese(), GbkChinese()},
      {"text/html; charset=utf8", Utf8Chinese(), Utf8Chinese()},
      {"text/html", meta, meta},
      {"text/plain", "\xEF\xBB\xBF" + Utf8Chinese(), "\xEF\xBB\xBF" + Utf8Chinese()},
      {"text/html; charset=GBK", GbkChinese(), GbkChinese()},
      {"", GbkChinese(), GbkChinese()},
      // Code page 936 holds the euro sign at 0x80.
      {"text/plain; charset=utf-8", "a\xE2\x82\xACz", "a\x80z"},
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    Craft craft;
    craft.contentType = c.contentType;
    craft.body = c.body;
    EXPECT_EQ(prisk_test::ToHex(ResultText(Http(host, kReadText, HttpArgs(CraftUrl(craft))))),
              prisk_test::ToHex(c.text));
  }
  host.ExpectCleanAudit();
}

// The body is decompressed only for Content-Encoding exactly "gzip" or "deflate", and only a
// gzip member is inflated: a deflate body, or any other coding name, comes back as received,
// that is up to its first NUL as a text. 读文件 never decompresses.
TEST(TextDecoding, ContentEncoding) {
  REQUIRE_SERVERS();
  const std::string plain = "compressed " + Utf8Chinese() + " body, compressed body, again";
  const struct {
    const char* encoding;
    const char* compress;
    const char* contentType;
    bool inflated;
  } cases[] = {
      {"gzip", "gzip", "text/plain", true},
      {"gzip", "gzip", "text/html; charset=utf-8", true},  // inflated, then converted
      {"deflate", "zlib", "text/plain", false},
      {"deflate", "raw", "text/plain", false},
      {"Gzip", "gzip", "text/plain", false},
      {"gzip, deflate", "gzip", "text/plain", false},
      {"br", "gzip", "text/plain", false},
      {"gzip", "", "text/plain", true},  // not a gzip member: passed through
  };
  prisk_test::HostSession host;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " / " + c.compress + " / " + c.contentType);
    Craft craft;
    craft.contentType = c.contentType;
    craft.contentEncoding = c.encoding;
    craft.compress = c.compress;
    craft.body = plain;
    const std::string url = CraftUrl(craft);
    const std::string received = ResultBytes(Http(host, kReadFile, HttpArgs(url).Gzip(true)));
    ASSERT_FALSE(received.empty());
    if (*c.compress != 0) {
      EXPECT_NE(received, plain) << "the server did not compress";
    }
    const std::string text = ResultText(Http(host, kReadText, HttpArgs(url).Gzip(true)));
    std::string expected = c.inflated ? plain : received.substr(0, received.find('\0'));
    if (c.inflated && std::string(c.contentType).find("utf-8") != std::string::npos) {
      expected = "compressed " + GbkChinese() + " body, compressed body, again";
    }
    EXPECT_EQ(prisk_test::ToHex(text), prisk_test::ToHex(expected));
  }
  host.ExpectCleanAudit();
}

// The decision rests on Content-Encoding, not on the GZIP压缩 argument.
TEST(TextDecoding, GzipArgumentDoesNotDecide) {
  REQUIRE_SERVERS();
  Craft craft;
  craft.contentEncoding = "gzip";
  craft.compress = "gzip";
  craft.body = "inflated without asking";
  prisk_test::HostSession host;
  EXPECT_EQ(ResultText(Http(host, kReadText, HttpArgs(CraftUrl(craft)).Gzip(false))),
            "inflated without asking");
  host.ExpectCleanAudit();
}

// A NUL in the body ends the text the host sees; 读文件 keeps every byte.
TEST(TextDecoding, NulEndsTheText) {
  REQUIRE_SERVERS();
  Craft craft;
  craft.body = std::string("abc\0def", 7);
  prisk_test::HostSession host;
  EXPECT_EQ(ResultText(Http(host, kReadText, HttpArgs(CraftUrl(craft)))), "abc");
  EXPECT_EQ(ResultBytes(Http(host, kReadFile, HttpArgs(CraftUrl(craft)))), craft.body);
  host.ExpectCleanAudit();
}

// nginx with gzip_static: a client asking for gzip gets the pre-compressed file, which 读文件
// returns as it is and 读文本 inflates; without GZIP压缩 the plain file comes.
TEST(RealServer, NginxStaticAndPrecompressed) {
  REQUIRE_SERVERS();
  const std::string page = StateFile("www/page.html");
  const std::string packed = StateFile("www/page.html.gz");
  ASSERT_FALSE(page.empty());
  ASSERT_FALSE(packed.empty());
  const std::string url = Url(TestServers().nginx, "/page.html");
  prisk_test::HostSession host;
  json gz = Http(host, kReadFile, HttpArgs(url).Gzip(true).Outs("", "h"));
  EXPECT_EQ(ResultBytes(gz), packed);
  EXPECT_NE(OutText(gz, "h").find("Content-Encoding: gzip"), std::string::npos);
  EXPECT_EQ(ResultText(Http(host, kReadText, HttpArgs(url).Gzip(true))), page);
  EXPECT_EQ(ResultBytes(Http(host, kReadFile, HttpArgs(url))), page);
  EXPECT_EQ(ResultText(Http(host, kReadText, HttpArgs(Url(TestServers().nginx, "/hello.txt")))),
            "hello from nginx\n");
  EXPECT_EQ(ResultBytes(Http(host, kReadFile, HttpArgs(Url(TestServers().nginx, "/1k.bin")))),
            StateFile("www/1k.bin"));
  EXPECT_EQ(ResultInt(Http(host, kStatus, HttpArgs(Url(TestServers().nginx, "/missing")))), 404);
  host.ExpectCleanAudit();
}

}  // namespace
