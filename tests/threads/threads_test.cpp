// The library called from several threads at once, each thread with a host session of its own
// and data of its own: every thread gets the answers a single thread gets, and each session's
// audit stays clean. Built with ThreadSanitizer (build/tsan) these runs are the race check of
// the codecs, the JSON class, the HTTP client and the wait that serves the calling thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../http/http_test_env.h"

namespace {

using http_test::json;
using namespace http_test;

json Text(const std::string& s) { return {{"text", s}}; }
json Bin(const std::string& hex) { return {{"bin_hex", hex}}; }
json Omit() { return {{"omit", true}}; }

// One thread's script: the codecs, gzip and the JSON class on data that depends on the thread's
// number, so that no two threads pass the same values.
std::vector<json> ThreadScript(int n) {
  const std::string tag = std::to_string(n);
  std::string payload;
  for (int i = 0; i < 300; ++i) payload += "中文" + tag + " line " + std::to_string(i) + "\n";
  std::string payloadHex;
  for (unsigned char c : payload) {
    static const char kDigits[] = "0123456789ABCDEF";
    payloadHex += kDigits[c >> 4];
    payloadHex += kDigits[c & 15];
  }
  const std::string doc =
      "{\"t\":" + tag + ",\"list\":[1,2,{\"name\":\"中" + tag + "\"}],\"s\":\"x" + tag + "\"}";
  auto call = [](const char* cmd, json args) { return json{{"call", cmd}, {"args", args}}; };
  auto method = [](const char* self, const char* cmd, json args) {
    return json{{"call", cmd}, {"self", self}, {"args", args}};
  };
  return {
      call("澄砾URL编码", {Text("q=中文 " + tag + "&x=?"), Omit(), Omit()}),
      call("澄砾URL解码", {Text("%D6%D0%CE%C4+" + tag), Omit()}),
      call("澄砾USC2编码", {Text("中文" + tag), Omit()}),
      call("澄砾ANSI转UTF8", {Text(payload)}),
      call("澄砾ANSI转UNICODE", {Text("中文" + tag)}),
      call("澄砾BASE64编码", {Bin(payloadHex)}),
      call("澄砾BASE64解码", {Text("QUJD" + std::string(n % 2 ? "RA==" : "REVG"))}),
      call("澄砾HTML转义字符解码", {Text("&lt;" + tag + "&gt;&#20013;")}),
      call("澄砾GZIP压缩", {Bin(payloadHex)}),
      call("澄砾格式化文件大小", {{{"int64", std::to_string(1024LL * (n + 1) + 7)}}}),
      {{"new", "a"}},
      method("a", "解析", {Text(doc), Omit()}),
      method("a", "置属性", {Text("added"), Text("v" + tag)}),
      method("a", "到格式化文本", json::array()),
      method("a", "取文本属性", {Text("s")}),
      method("a", "取整数属性", {Text("t")}),
      {{"assign", "b"}, {"from", "a"}},
      method("b", "到文本", json::array()),
      method("a", "取属性名", json::array()),
      {{"free", "a"}},
      {{"free", "b"}},
  };
}

// The answers of a script, run in a session of its own.
std::vector<json> RunScript(prisk_test::HostSession& host, const std::vector<json>& script) {
  std::vector<json> answers;
  for (const json& line : script) answers.push_back(host.Run(line));
  return answers;
}

TEST(Threads, CodecsGzipAndJsonFromEightThreads) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 15;
  // Expected answers: each thread's script run once on this thread, before any other starts.
  std::vector<std::vector<json>> expected(kThreads);
  {
    prisk_test::HostSession host;
    for (int n = 0; n < kThreads; ++n) {
      expected[n] = RunScript(host, ThreadScript(n));
      for (const json& answer : expected[n]) ASSERT_TRUE(answer.value("ok", false)) << answer;
    }
    // The gzip result round-trips (so that the expected value is a real one).
    json gz = expected[0][8]["result"];
    json back = host.Call("澄砾GZIP解压", json::array({Bin(gz.value("bytes_hex", ""))}));
    EXPECT_EQ(back["result"].value("bytes_hex", ""), ThreadScript(0)[5]["args"][0]["bin_hex"]);
    host.ExpectCleanAudit();
  }
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::string> first(kThreads);
  std::vector<std::thread> threads;
  for (int n = 0; n < kThreads; ++n) {
    threads.emplace_back([&, n] {
      prisk_test::HostSession host;
      const std::vector<json> script = ThreadScript(n);
      for (int round = 0; round < kRounds; ++round) {
        const std::vector<json> got = RunScript(host, script);
        for (size_t i = 0; i < got.size(); ++i) {
          if (got[i] != expected[n][i]) {
            if (mismatches[n]++ == 0) first[n] = script[i].dump() + " -> " + got[i].dump();
          }
        }
      }
      host.ExpectCleanAudit();
    });
  }
  for (std::thread& t : threads) t.join();
  for (int n = 0; n < kThreads; ++n)
    EXPECT_EQ(mismatches[n], 0) << "thread " << n << ": " << first[n];
}

json HttpLine(const char* command, const HttpArgs& args) {
  return {{"call", command}, {"args", args.Args()}};
}

TEST(Threads, HttpFromFourThreads) {
  REQUIRE_SERVERS();
  constexpr int kThreads = 4;
  constexpr int kRounds = 6;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::string> first(kThreads);
  std::vector<std::thread> threads;
  for (int n = 0; n < kThreads; ++n) {
    threads.emplace_back([&, n] {
      prisk_test::HostSession host;
      const int port = TestServers().http;
      const std::string tag = std::to_string(n);
      auto fail = [&](const std::string& what) {
        if (failures[n]++ == 0) first[n] = what;
      };
      for (int round = 0; round < kRounds; ++round) {
        const std::string body = "thread=" + tag + "&round=" + std::to_string(round);
        json echo =
            host.Run(HttpLine(kReadFile, HttpArgs(Url(port, "/echo")).Verb("POST").Body(body)));
        if (!echo.value("ok", false) || ParseWire(ResultBytes(echo)).body != body)
          fail("echo: " + echo.dump());
        json cookies = host.Run(
            HttpLine(kReadText, HttpArgs(Url(port, "/cookies/set?name=t" + tag + "&value=" + tag))
                                    .Outs("jar", "head")));
        if (!cookies.value("ok", false) || ResultText(cookies) != "set" ||
            OutText(cookies, "jar").find("t" + tag + "=" + tag) == std::string::npos)
          fail("cookies: " + cookies.dump());
        json status = host.Run(HttpLine(kStatus, HttpArgs(Url(port, "/status?code=40" + tag))));
        if (!status.value("ok", false) || ResultInt(status) != 400 + n)
          fail("status: " + status.dump());
        Craft craft;
        craft.contentEncoding = "gzip";
        craft.compress = "gzip";
        craft.body = "zipped " + tag;
        json gz = host.Run(HttpLine(kReadText, HttpArgs(CraftUrl(craft)).Gzip(true)));
        if (!gz.value("ok", false) || ResultText(gz) != "zipped " + tag) fail("gzip: " + gz.dump());
      }
      host.ExpectCleanAudit();
    });
  }
  for (std::thread& t : threads) t.join();
  for (int n = 0; n < kThreads; ++n)
    EXPECT_EQ(failures[n], 0) << "thread " << n << ": " << first[n];
}

// Two threads, each waiting on an outer request while a line run from its wait makes an inner
// request: each thread's inner call is served by its own wait and answers its own data.
TEST(Threads, NestedCallsDuringTheWaitOnTwoThreads) {
  REQUIRE_SERVERS();
  json answers[2];
  std::vector<std::thread> threads;
  for (int n = 0; n < 2; ++n) {
    threads.emplace_back([&, n] {
      prisk_test::HostSession host;
      const int port = TestServers().http;
      json outer = HttpLine(kReadText, HttpArgs(Url(port, "/slow?ms=900&t=" + std::to_string(n))));
      outer["during"] = json::array(
          {HttpLine(kStatus, HttpArgs(Url(port, "/status?code=20" + std::to_string(n + 1)))),
           HttpLine(kReadText, HttpArgs(Url(port, "/slow?ms=100&inner=" + std::to_string(n))))});
      outer["after_ms"] = 150u;
      answers[n] = host.Run(outer);
      host.ExpectCleanAudit();
    });
  }
  for (std::thread& t : threads) t.join();
  for (int n = 0; n < 2; ++n) {
    const json& answer = answers[n];
    ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
    EXPECT_EQ(ResultText(answer), "slow 900");
    ASSERT_TRUE(answer.value("during_ran", false)) << "thread " << n << ": " << answer.dump();
    ASSERT_EQ(answer["during"].size(), 2u) << answer.dump();
    EXPECT_EQ(ResultInt(answer["during"][0]), 201 + n);
    EXPECT_EQ(ResultText(answer["during"][1]), "slow 100");
  }
}

}  // namespace
