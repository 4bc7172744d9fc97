// The viewer probe on Windows: user32 calls from a second thread of the test program.
#ifdef _WIN32
#include <string>
#include <thread>

#include "support/windows_api.h"
#include "viewer_probe.h"

namespace viewer_test {
namespace {

HWND Hwnd(WindowId window) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window)); }

std::string Utf8ToAnsi(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(),
                                  static_cast<int>(wide.size())));
  std::string ansi(wide.size() * 2 + 1, '\0');
  ansi.resize(WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi.data(),
                                  static_cast<int>(ansi.size()), nullptr, nullptr));
  if (!ansi.empty()) ansi.pop_back();  // the terminator
  return ansi;
}

}  // namespace

bool HaveDisplay() { return true; }  // Wine shows its windows on the fixture's X server

WindowId FindViewer(const std::string& captionUtf8, std::chrono::milliseconds timeout) {
  const std::string caption = Utf8ToAnsi(captionUtf8);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    HWND window = FindWindowA(nullptr, caption.c_str());
    if (window != nullptr && IsWindowVisible(window)) {
      return static_cast<WindowId>(reinterpret_cast<uintptr_t>(window));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return 0;
}

Rect WindowRect(WindowId window) {
  RECT r{};
  GetWindowRect(Hwnd(window), &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Rect WorkArea() {
  RECT r{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::string ClassName(WindowId window) {
  char name[64] = {};
  GetClassNameA(Hwnd(window), name, sizeof name);
  return name;
}

int64_t EditTextLength(WindowId window) {
  return GetWindowTextLengthA(GetDlgItem(Hwnd(window), 101));
}

std::string EditText(WindowId window) {
  std::string text(static_cast<size_t>(EditTextLength(window)) + 1, '\0');
  text.resize(GetDlgItemTextA(Hwnd(window), 101, text.data(), static_cast<int>(text.size())));
  return text;
}

bool Responds(WindowId window, std::chrono::milliseconds timeout) {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutA(Hwnd(window), WM_NULL, 0, 0, SMTO_NORMAL,
                             static_cast<UINT>(timeout.count()), &answer) != 0;
}

void RequestClose(WindowId window) { PostMessageA(Hwnd(window), WM_CLOSE, 0, 0); }

bool WindowExists(WindowId window) { return IsWindow(Hwnd(window)) != 0; }

// The screen's pixels inside the edit box's border, read through a 32-bit top-down DIB
// section: painted but empty it is one colour too, so only its text makes them differ. Under
// Wine the screen DC reads what the X server shows.
bool WaitUntilTextDrawn(WindowId window, std::chrono::milliseconds timeout) {
  HWND edit = GetDlgItem(Hwnd(window), 101);
  RECT r{};
  if (edit == nullptr || !GetClientRect(edit, &r)) return false;
  MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&r), 2);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool drawn = false;
  do {
    if (BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY)) {
      GdiFlush();
      const uint32_t* pixel = static_cast<const uint32_t*>(bits);
      const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
      for (size_t i = 1; i < count && !drawn; ++i) {
        drawn = (pixel[i] & 0xFFFFFF) != (pixel[0] & 0xFFFFFF);
      }
    }
    if (!drawn) Sleep(50);
  } while (!drawn && std::chrono::steady_clock::now() < deadline);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return drawn;
}

// Wine starts a Unix program named by its Unix path as it starts a Windows one, but does not
// tell when it ends: the file is ready once it has stopped growing.
bool Screenshot(const std::string& unixPath) {
  std::string command = "/usr/bin/import -window root " + unixPath;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const std::string path = "Z:" + unixPath;
  int64_t last = -1;
  int stable = 0;
  for (int i = 0; i < 300 && stable < 5; ++i) {
    Sleep(100);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const int64_t size = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)
                             ? static_cast<int64_t>(data.nFileSizeLow)
                             : -1;
    stable = size > 0 && size == last ? stable + 1 : 0;
    last = size;
  }
  return stable >= 5;
}

}  // namespace viewer_test
#endif  // _WIN32
