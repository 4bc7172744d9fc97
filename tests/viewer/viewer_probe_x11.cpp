// The viewer probe on Linux: a connection of its own to the X server the suite runs on (the
// viewer's GTK holds another), keyboard input through XTest, the text through the PRIMARY
// selection the text view claims when all is selected.
#ifndef _WIN32
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "viewer_probe.h"

namespace viewer_test {
namespace {

using Clock = std::chrono::steady_clock;

// One connection per probe call: the calls come from different test threads, and Xlib without
// XInitThreads must not share one.
struct Connection {
  // Null when the server can't be opened; the destructor then closes nothing.
  Display* display = XOpenDisplay(nullptr);
  ~Connection() {
    if (display != nullptr) XCloseDisplay(display);
  }
  Window Root() const { return DefaultRootWindow(display); }
  // False lets the server create an atom it doesn't know yet, so a name no client has used still
  // gives a usable one.
  Atom Intern(const char* name) const { return XInternAtom(display, name, False); }
};

// Reads a whole 8-bit property in one request: the length counts 4-byte units, so 1 << 24 allows
// 64 MiB. A missing property, another type or another format gives an empty string.
std::string Property(const Connection& x, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(x.display, window, property, 0, 1 << 24, False, type, &actualType, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (actualType == type && format == 8) value.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return value;
}

// The direct children of the root. With no window manager to reparent them, these are the clients'
// own top-level windows, so their ids can be compared with a WindowId.
std::vector<Window> TopLevels(const Connection& x) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  std::vector<Window> windows;
  if (XQueryTree(x.display, x.Root(), &root, &parent, &children, &count) != 0) {
    windows.assign(children, children + count);
    if (children != nullptr) XFree(children);
  }
  return windows;
}

// XTest takes key codes, not symbols, and the server sends the key to whichever window has the
// focus. Each press needs its release, or the key stays down for the whole server.
void Key(const Connection& x, KeySym symbol, bool down) {
  XTestFakeKeyEvent(x.display, XKeysymToKeycode(x.display, symbol), down ? True : False, 0);
}

// Under ctest the suite finds its display in the Xvfb fixture's state folder and takes it as
// DISPLAY before any test runs: the library's viewer and the probe both read DISPLAY.
const bool kDisplayTaken = [] {
  // Without the variable or a readable file, DISPLAY stays as inherited. A file holding 99 gives
  // ":99", replacing an earlier value.
  const char* state = std::getenv("PRISK_VIEWER_STATE");
  if (state == nullptr) return false;
  std::ifstream file(std::string(state) + "/display");
  std::string number;
  if (!(file >> number)) return false;
  return setenv("DISPLAY", (":" + number).c_str(), 1) == 0;
}();

}  // namespace

bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

WindowId FindViewer(const std::string& captionUtf8, std::chrono::milliseconds timeout) {
  Connection x;
  if (x.display == nullptr) return 0;
  const Atom name = x.Intern("_NET_WM_NAME"), utf8 = x.Intern("UTF8_STRING");
  const auto deadline = Clock::now() + timeout;
  do {
    // The look comes before the deadline check, so even a zero timeout gets one. A window counts
    // only once it is viewable: one created but not yet mapped is passed over until a later round.
    for (Window window : TopLevels(x)) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(x.display, window, &attributes) != 0 &&
          attributes.map_state == IsViewable && Property(x, window, name, utf8) == captionUtf8) {
        return window;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (Clock::now() < deadline);
  return 0;
}

Rect WindowRect(WindowId window) {
  Connection x;
  XWindowAttributes attributes{};
  XGetWindowAttributes(x.display, window, &attributes);
  int rootX = 0, rootY = 0;
  Window child = 0;
  // The attributes give a position relative to the parent; translating the window's own origin to
  // the root gives the screen position whatever the parent is.
  XTranslateCoordinates(x.display, window, x.Root(), 0, 0, &rootX, &rootY, &child);
  return {rootX, rootY, attributes.width, attributes.height};
}

// _NET_WORKAREA when a window manager publishes one, else the screen, as GDK takes it.
Rect WorkArea() {
  Connection x;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The whole screen stays the answer unless the property yields exactly four values: x, y, width
  // and height.
  Rect area{0, 0, DisplayWidth(x.display, DefaultScreen(x.display)),
            DisplayHeight(x.display, DefaultScreen(x.display))};
  if (XGetWindowProperty(x.display, x.Root(), x.Intern("_NET_WORKAREA"), 0, 4, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (count == 4 && format == 32) {
      // Xlib hands out format 32 items as an array of long, even where long has 64 bits, so the
      // data must not be read as 32-bit integers.
      const auto* values = reinterpret_cast<const long*>(data);
      area = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
              static_cast<int>(values[3])};
    }
    XFree(data);
  }
  return area;
}

std::string ClassName(WindowId) { return {}; }
int64_t EditTextLength(WindowId) { return -1; }

std::string EditText(WindowId window) {
  Connection x;
  // The fake keys follow the input focus, so it is set first. The window must already be viewable,
  // as X refuses the focus to one that isn't. The focus and the selection both stay changed
  // afterwards.
  XSetInputFocus(x.display, window, RevertToParent, CurrentTime);
  Key(x, XK_Control_L, true);
  Key(x, XK_a, true);
  Key(x, XK_a, false);
  Key(x, XK_Control_L, false);
  XSync(x.display, False);

  const Atom primary = XA_PRIMARY, utf8 = x.Intern("UTF8_STRING");
  const Atom target = x.Intern("PRISK_VIEWER_PROBE");
  // Never mapped: it only receives the SelectionNotify event and holds the property the owner
  // writes the text into.
  const Window requestor = XCreateSimpleWindow(x.display, x.Root(), 0, 0, 1, 1, 0, 0, 0);
  std::string text;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    // No owner yet means the viewer has not handled Ctrl+A.
    if (XGetSelectionOwner(x.display, primary) == None) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    XConvertSelection(x.display, primary, utf8, target, requestor, CurrentTime);
    XFlush(x.display);
    XEvent event{};
    bool answered = false;
    while (!answered && Clock::now() < deadline) {
      // A check that doesn't block, so a viewer that never answers costs the 5 seconds and gives
      // an empty text instead of hanging the probe.
      if (XCheckTypedWindowEvent(x.display, requestor, SelectionNotify, &event)) {
        answered = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    // A refused conversion comes back with property None and is asked for again. The text has to
    // arrive in a single property: a transfer in pieces has the type INCR, which Property turns
    // into an empty string.
    if (answered && event.xselection.property == target) {
      text = Property(x, requestor, target, utf8);
      break;
    }
  }
  XDestroyWindow(x.display, requestor);
  return text;
}

bool Responds(WindowId window, std::chrono::milliseconds timeout) {
  Connection x;
  const Atom protocols = x.Intern("WM_PROTOCOLS"), ping = x.Intern("_NET_WM_PING");
  // The client sends its answer to the root window for the window manager; there is none, and
  // SubstructureNotify on the root lets the probe see it.
  XSelectInput(x.display, x.Root(), SubstructureNotifyMask);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = 4242;  // the timestamp the answer carries back
  event.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(x.display, window, False, NoEventMask, &event);
  XFlush(x.display);
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    XEvent answer{};
    // Takes only client messages off the queue; the root's other notifications stay there unread.
    // A client message that isn't this ping's answer is dropped and the wait goes on.
    if (XCheckTypedEvent(x.display, ClientMessage, &answer)) {
      if (answer.xclient.message_type == protocols &&
          static_cast<Atom>(answer.xclient.data.l[0]) == ping && answer.xclient.data.l[1] == 4242) {
        return true;
      }
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void RequestClose(WindowId window) {
  Connection x;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = x.Intern("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(x.Intern("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  // Only sends the request and returns: the window goes once its own loop has handled the message.
  XSendEvent(x.display, window, False, NoEventMask, &event);
  XFlush(x.display);
}

bool WindowExists(WindowId window) {
  Connection x;
  // Searches the list instead of asking about the window itself: a request on a destroyed window
  // raises an X error, and Xlib's default handler ends the process.
  for (Window top : TopLevels(x)) {
    if (top == window) return true;
  }
  return false;
}

bool WaitUntilTextDrawn(WindowId window, std::chrono::milliseconds timeout) {
  // Taken once, before the polling, so the window must stay where it is and lie within the screen,
  // as XGetImage refuses an area reaching outside it.
  const Rect r = WindowRect(window);
  if (r.width <= 0 || r.height <= 0) return false;
  Connection x;
  const auto deadline = Clock::now() + timeout;
  do {
    // From the root, so that what is read is what the screen shows.
    XImage* image = XGetImage(x.display, x.Root(), r.x, r.y, static_cast<unsigned>(r.width),
                              static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    bool drawn = false;
    if (image != nullptr) {
      const unsigned long first = XGetPixel(image, 0, 0);
      // One pixel unlike the top left one is enough, and ends both loops.
      for (int y = 0; y < r.height && !drawn; ++y) {
        for (int px = 0; px < r.width && !drawn; ++px) drawn = XGetPixel(image, px, y) != first;
      }
      XDestroyImage(image);
    }
    if (drawn) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (Clock::now() < deadline);
  return false;
}

bool Screenshot(const std::string& unixPath) {
  const std::string command = "import -window root '" + unixPath + "'";
  // The shell waits for the program to end, so the file is complete when this returns true.
  return std::system(command.c_str()) == 0;
}

}  // namespace viewer_test
#endif  // !_WIN32
