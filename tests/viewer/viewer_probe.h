// What the viewer suite sees of a window from outside the program that shows it: through user32
// on Windows (under Wine), through the X server on Linux. The probe runs on a thread of its own
// while the command blocks the calling thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace viewer_test {

using WindowId = uint64_t;  // an HWND, or an X window

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// False when the suite has no display to open windows on.
bool HaveDisplay();

// The shown top-level window whose caption is exactly `captionUtf8`, waiting up to `timeout`;
// 0 when none appeared. Windows looks it up with FindWindowA and the ANSI caption.
WindowId FindViewer(const std::string& captionUtf8, std::chrono::milliseconds timeout);

// Outer rectangle on the screen, and the work area windows are centred in.
Rect WindowRect(WindowId window);
Rect WorkArea();

// The window's class name (Windows); empty on Linux, where X has none to compare.
std::string ClassName(WindowId window);

// The whole text of the edit box as the window holds it: ANSI bytes from GetDlgItemTextA (id
// 101) on Windows, the UTF-8 of the text view's selection after Ctrl+A on Linux.
std::string EditText(WindowId window);
// The edit box's text length in bytes (Windows); -1 on Linux.
int64_t EditTextLength(WindowId window);

// Whether the thread behind the window answers within `timeout`: WM_NULL on Windows,
// _NET_WM_PING on Linux.
bool Responds(WindowId window, std::chrono::milliseconds timeout);

// Asks the window to close, as its close button does (WM_CLOSE / WM_DELETE_WINDOW).
void RequestClose(WindowId window);
bool WindowExists(WindowId window);

// Waits up to `timeout` until the window's text has been drawn on the screen: until the pixels
// of the edit box (Windows) or of the window (Linux) are no longer all of one colour, as they
// are between the window being shown and its first paint. False when they stayed uniform.
bool WaitUntilTextDrawn(WindowId window, std::chrono::milliseconds timeout);

// The whole screen into `unixPath` (ImageMagick's import); false when that failed.
bool Screenshot(const std::string& unixPath);

}  // namespace viewer_test
