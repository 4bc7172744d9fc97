// A program whose main window closes while one of its requests waits: the quit message its
// window procedure posts is taken by the request's wait, and must reach the program's own loop
// once the command returns, or the program never ends. Windows only: Linux has no quit message.
#include <gtest/gtest.h>

#ifdef _WIN32

#include "../http/http_test_env.h"
#include "support/windows_api.h"

namespace {

using namespace http_test;

constexpr int kExitCode = 3;

void CALLBACK CloseMainWindow(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  PostQuitMessage(kExitCode);
}

// The program's own loop after the command: GetMessageA would wait for ever without the quit
// message, so the queue is looked at without waiting.
int QuitCodeWaiting() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
    DispatchMessageA(&message);
  }
  return -1;
}

TEST(QuitDuringRequest, TheProgramsLoopEndsAfterTheCommand) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  QuitCodeWaiting();
  for (const char* command : {kStatus, kReadText}) {
    SCOPED_TRACE(command);
    ASSERT_NE(SetTimer(nullptr, 0, 100, CloseMainWindow), 0u);
    // The answer comes 800 ms after the request; the window closes 100 ms into the wait.
    json answer = Http(host, command, HttpArgs(Url(TestServers().http, "/slow?ms=800")));
    if (command == kStatus) {
      EXPECT_EQ(ResultInt(answer), 200);
    } else {
      EXPECT_EQ(ResultText(answer), "slow 800");
    }
    EXPECT_EQ(QuitCodeWaiting(), kExitCode);
  }
  host.ExpectCleanAudit();
}

}  // namespace

#endif  // _WIN32
