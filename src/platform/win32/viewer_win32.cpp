// The viewer window on Windows: a top-level window of the system dialog class whose client area
// is one multi-line edit box, built directly on user32 (no dialog template, no resources), with
// its own message loop on the calling thread.
#include "platform/viewer.h"
#include "platform/win32/windows_api.h"

namespace prisk::platform {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kEditId = 101;
constexpr DWORD kWindowExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                             ES_AUTOVSCROLL | ES_AUTOHSCROLL;
static_assert(kWindowExStyle == 0x40101 && kWindowStyle == 0x84C80000 && kEditStyle == 0x503000C4);

// Replaces the dialog class's procedure: closing destroys the window, destruction ends the loop,
// and the read-only colour request of the edit box is answered as for an editable one.
LRESULT CALLBACK JsonViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 1;
    case WM_CTLCOLORSTATIC:
      return DefWindowProcA(window, WM_CTLCOLOREDIT, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

void ShowTextViewer(const char* caption, const char* text) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  // Integer division truncates toward zero: a work area smaller than the window puts it left of
  // or above the area.
  const int x = area.left + (area.right - area.left - kWidth) / 2;
  const int y = area.top + (area.bottom - area.top - kHeight) / 2;

  HWND window = CreateWindowExA(kWindowExStyle, "#32770", caption, kWindowStyle, x, y, kWidth,
                                kHeight, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return;
  SendMessageA(window, WM_SETICON, ICON_BIG, 0);
  SendMessageA(window, WM_SETICON, ICON_SMALL, 0);

  RECT client{};
  GetClientRect(window, &client);
  HWND edit =
      CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", "", kEditStyle, 0, 0, client.right, client.bottom,
                      window, reinterpret_cast<HMENU>(kEditId), instance, nullptr);
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  SetDlgItemTextA(window, kEditId, text);
  SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(&JsonViewerProc));
  ShowWindow(window, SW_SHOW);

  // Every window of the thread is served here. A quit message ends the loop whoever posted it:
  // the one WM_DESTROY posts, or the host's own, after which the window stays until it is
  // closed, handled by the host's loop. The window is looked at before each wait: it may have
  // gone while a message was dispatched (a request of the program waiting in a loop of its own
  // when the window was closed), and then no message need ever come again.
  MSG message;
  bool quitTaken = false;
  while (IsWindow(window)) {
    if (GetMessageA(&message, nullptr, 0, 0) == 0) {
      quitTaken = true;
      break;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The window is gone without this loop having taken a quit message: the one its destruction
  // posted is still waiting (or a nested loop has handed it on), and it belongs to this loop,
  // not to the host's.
  if (!quitTaken) PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

}  // namespace prisk::platform
