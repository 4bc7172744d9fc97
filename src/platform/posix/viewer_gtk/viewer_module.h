// The one entry of the GTK viewer module (libpriskhttp_viewer.so), which the library loads with
// dlopen the first time a viewer is shown, so that nothing else in the library links or loads GTK.
#pragma once

#include <cstddef>

#define PRISK_VIEWER_MODULE_FILE "libpriskhttp_viewer.so"
#define PRISK_VIEWER_MODULE_ENTRY "PriskViewerShow"

extern "C" {

// Shows `text` (UTF-8, `textLength` bytes) in a window captioned `caption` (UTF-8) and returns
// when the window is closed: 1. Returns 0 at once when GTK finds no display. While the window is
// open its loop calls `pump` every 10 ms, which runs the tasks posted to the calling thread (the
// Linux stand-in for the thread's other window messages); `pump` may be null.
using PriskViewerShowFn = int (*)(const char* caption, const char* text, size_t textLength,
                                  void (*pump)());
}
