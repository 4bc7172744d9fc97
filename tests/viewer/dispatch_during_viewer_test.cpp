// The viewer's loop serves the calling thread's other input while it runs (on Windows the
// thread's other windows, on Linux the tasks posted to the thread), and what it dispatches may
// free the very object on view.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/host_session.h"
#include "viewer_probe.h"

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using prisk_test::HostSession;

constexpr const char* kNullCaption = "JSON查看 - #澄砾JSON类型.空类型";

// A window procedure of the program runs inside the viewer's loop (eplhost's "during" message
// to its hidden window) and frees the very object on view: the window is unaffected and nothing
// is left behind once it is closed.
TEST(ViewerMessageLoop, ServesTheThreadsOtherWindowsWhichMayFreeTheObject) {
  if (!viewer_test::HaveDisplay()) GTEST_SKIP() << "no display: run through ctest (Xvfb)";
  HostSession session;
  ASSERT_TRUE(session.Loaded());
  ASSERT_EQ(session.Run({{"new", "v"}})["ok"], true);
  std::thread closer([&] {
    const viewer_test::WindowId window = viewer_test::FindViewer(kNullCaption, 20s);
    if (window == 0) return;
    // Long enough for the posted message (100 ms after the call) to be dispatched.
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(viewer_test::Responds(window, 5s));
    viewer_test::RequestClose(window);
  });
  const Json answer =
      session.Run({{"call", "查看"},
                   {"self", "v"},
                   {"args", Json::array()},
                   {"during", Json::array({{{"call", "取类型"}, {"self", "v"}}, {{"free", "v"}}})},
                   {"after_ms", 100u}});
  closer.join();
  EXPECT_EQ(answer["result"], Json({{"bool", false}})) << answer.dump();
  EXPECT_EQ(answer["during_ran"], true) << answer.dump();
  ASSERT_EQ(answer["during"].size(), 2u) << answer.dump();
  EXPECT_EQ(answer["during"][0]["result"], Json({{"int", 0}}));
  EXPECT_EQ(answer["during"][1]["ok"], true);
  session.ExpectCleanAudit();
}

}  // namespace
