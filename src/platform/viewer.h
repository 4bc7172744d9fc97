// The viewer window: a fixed 640 x 480 top-level window, centred in the work area, whose whole
// client area is a scrollable multi-line edit box holding a text.
#pragma once

namespace prisk::platform {

// Shows `text` under `caption` (both ANSI, NUL-terminated) and returns when the window has been
// closed; while it is open the calling thread keeps dispatching its window messages, so the
// program's other windows stay alive. The caller's buffers are not used after the call.
//
// Windows: the window is a "#32770" top-level with an edit box (id 101), driven by a message
// loop on the calling thread that ends when the window is gone or a quit message arrives (a
// quit posted by the host ends the loop early; the window then stays until it is closed, served
// by the host's own loop).
// Linux: a GTK 3 window in a nested main loop; returns at once when there is no display. GTK
// is loaded with the viewer module on first use, never before.
void ShowTextViewer(const char* caption, const char* text);

}  // namespace prisk::platform
