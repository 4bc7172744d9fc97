// The viewer's message loop on Windows: a quit message posted by the host ends it early while
// the window itself stays until it is closed.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/host_session.h"
#include "support/windows_api.h"
#include "viewer_probe.h"

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using prisk_test::HostSession;

constexpr const char* kNullCaption = "JSON查看 - #澄砾JSON类型.空类型";

HWND AsHwnd(viewer_test::WindowId window) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
}

// The host's own loop, for a while: what serves a window the viewer's loop has left. Whether
// it took a quit message.
bool PumpUntilGone(HWND window, std::chrono::milliseconds limit) {
  bool quit = false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (IsWindow(window) && std::chrono::steady_clock::now() < deadline) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) quit = true;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Sleep(5);
  }
  MSG message;
  if (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) quit = true;
  return quit;
}

TEST(ViewerMessageLoop, QuitFromTheHostEndsTheLoopAndTheWindowStaysUntilClosed) {
  HostSession session;
  ASSERT_TRUE(session.Loaded());
  ASSERT_EQ(session.Run({{"new", "v"}})["ok"], true);
  const DWORD callingThread = GetCurrentThreadId();
  viewer_test::WindowId found = 0;
  std::thread host([&] {
    found = viewer_test::FindViewer(kNullCaption, 20s);
    if (found != 0) PostThreadMessageA(callingThread, WM_QUIT, 0, 0);
  });
  const Json answer = session.Run({{"call", "查看"}, {"self", "v"}, {"args", Json::array()}});
  host.join();
  ASSERT_NE(found, 0u);
  EXPECT_EQ(answer["result"], Json({{"bool", false}}));

  HWND window = AsHwnd(found);
  ASSERT_TRUE(IsWindow(window)) << "the window went with the loop";
  EXPECT_TRUE(IsWindowVisible(window));
  // Closing it now is the host loop's business: WM_CLOSE destroys it, WM_DESTROY posts a quit.
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntilGone(window, 10s)) << "WM_DESTROY posts the quit message";
  EXPECT_FALSE(IsWindow(window));
  session.ExpectCleanAudit();
}

}  // namespace
#endif  // _WIN32
