// The viewer closed while a request of the program waits inside the viewer's loop: the request
// ends, and 查看 returns instead of waiting for ever for a message that never comes. On Windows
// the request's wait takes the quit message the window's destruction posts; it must hand it on,
// and the viewer's loop must see that its window is gone before it waits again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "http/http_test_env.h"
#include "support/host_session.h"
#include "viewer_probe.h"

#ifdef _WIN32
#include "support/windows_api.h"
#endif

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using prisk_test::HostSession;

constexpr const char* kNullCaption = "JSON查看 - #澄砾JSON类型.空类型";

TEST(ViewerDuringRequest, ReturnsWhenClosedWhileARequestWaits) {
  if (!viewer_test::HaveDisplay()) GTEST_SKIP() << "no display: run through ctest (Xvfb)";
  REQUIRE_SERVERS();
  HostSession session;
  ASSERT_TRUE(session.Loaded());
  ASSERT_EQ(session.Run({{"new", "v"}})["ok"], true);
  std::atomic<bool> returned{false};
  viewer_test::WindowId window = 0;
  std::thread closer([&] {
    window = viewer_test::FindViewer(kNullCaption, 20s);
    if (window == 0) return;
    // The request starts 100 ms after the call and waits 2.5 s for its answer.
    std::this_thread::sleep_for(800ms);
    viewer_test::RequestClose(window);
    for (int i = 0; i < 300 && !returned; ++i) std::this_thread::sleep_for(100ms);
    if (!returned) {
      // Nothing can end the blocked call from here: report and stop the suite.
      std::fprintf(stderr, "FAILED: the viewer never returned after its window was closed "
                           "during a request\n");
      std::fflush(stderr);
      std::_Exit(1);
    }
  });
  const std::string slow = http_test::Url(http_test::TestServers().http, "/slow?ms=2500");
  const Json answer = session.Run(
      {{"call", "查看"},
       {"self", "v"},
       {"args", Json::array()},
       {"during", Json::array({{{"call", "澄砾HTTP取状态"}, {"args", {{{"text", slow}}}}}})},
       {"after_ms", 100u}});
  returned = true;
  closer.join();
  ASSERT_NE(window, 0u) << "no viewer window appeared";
  EXPECT_EQ(answer["result"], Json({{"bool", false}})) << answer.dump();
  EXPECT_EQ(answer["during_ran"], true) << answer.dump();
  ASSERT_EQ(answer["during"].size(), 1u) << answer.dump();
  EXPECT_EQ(answer["during"][0]["result"], Json({{"int", 200}})) << answer.dump();
  EXPECT_FALSE(viewer_test::WindowExists(window));
#ifdef _WIN32
  // The quit message of the viewer's own window stays with the viewer's loop: the host's loop
  // must not end because the viewer closed.
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
#endif
  session.ExpectCleanAudit();
}

}  // namespace
