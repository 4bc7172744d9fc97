// While an HTTP command waits, the calling thread keeps serving its queue: a line run from there
// (as a window procedure would) may make HTTP calls of its own, which finish first. Separate
// threads run requests at the same time without sharing anything.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "http_test_env.h"

namespace {

using namespace http_test;
using Clock = std::chrono::steady_clock;

json CallLine(const char* command, const HttpArgs& args) {
  return {{"call", command}, {"args", args.Args()}};
}

TEST(Reentry, InnerCallsFinishDuringTheOuterWait) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  json request = CallLine(kReadText, HttpArgs(Url(TestServers().http, "/slow?ms=1500")));
  request["during"] = json::array({
      CallLine(kReadText, HttpArgs(Url(TestServers().http, "/status?code=200"))),
      CallLine(kStatus, HttpArgs(Url(TestServers().http, "/status?code=404"))),
      {{"call", "澄砾格式化文件大小"}, {"args", json::array({{{"int64", "2048"}}})}},
  });
  request["after_ms"] = 200u;
  const auto start = Clock::now();
  json answer = host.Run(request);
  const auto took = Clock::now() - start;
  ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
  EXPECT_EQ(ResultText(answer), "slow 1500");
  EXPECT_TRUE(answer.value("during_ran", false)) << "the wait did not serve the queue";
  ASSERT_EQ(answer["during"].size(), 3u) << answer.dump();
  EXPECT_EQ(ResultText(answer["during"][0]), "status 200");
  EXPECT_EQ(ResultInt(answer["during"][1]), 404);
  EXPECT_EQ(answer["during"][2]["result"].value("text", ""), "2.00 KB");
  // The inner calls ran inside the outer wait, not after it.
  EXPECT_LT(took, std::chrono::milliseconds(2900));
  host.ExpectCleanAudit();
}

// Two levels: the inner call is itself slow and has a line of its own.
TEST(Reentry, NestedTwoDeep) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  json inner = CallLine(kReadText, HttpArgs(Url(TestServers().http, "/slow?ms=700")));
  inner["during"] =
      json::array({CallLine(kReadText, HttpArgs(Url(TestServers().http, "/chunked")))});
  inner["after_ms"] = 100u;
  json outer = CallLine(kReadFile, HttpArgs(Url(TestServers().http, "/slow?ms=1200")));
  outer["during"] = json::array({inner});
  outer["after_ms"] = 100u;
  json answer = host.Run(outer);
  ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
  EXPECT_EQ(ResultBytes(answer), "slow 1200");
  ASSERT_EQ(answer["during"].size(), 1u);
  const json& got = answer["during"][0];
  EXPECT_EQ(ResultText(got), "slow 700");
  ASSERT_EQ(got["during"].size(), 1u) << got.dump();
  EXPECT_EQ(ResultText(got["during"][0]), "hello, chunked world");
  host.ExpectCleanAudit();
}

// Two threads, each with a host session of its own, each on a slow request: together they take
// about as long as one.
TEST(Concurrency, TwoThreadsAtOnce) {
  REQUIRE_SERVERS();
  std::string results[2];
  auto work = [&](int i) {
    prisk_test::HostSession host;
    const std::string url = Url(TestServers().http, "/slow?ms=1500&thread=" + std::to_string(i));
    results[i] = ResultText(Http(host, kReadText, HttpArgs(url)));
    host.ExpectCleanAudit();
  };
  const auto start = Clock::now();
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  const auto took = Clock::now() - start;
  EXPECT_EQ(results[0], "slow 1500");
  EXPECT_EQ(results[1], "slow 1500");
  EXPECT_LT(took, std::chrono::milliseconds(2900)) << "the requests did not overlap";
}

}  // namespace
