// The viewer window on Linux, in GTK 3: a fixed 640 x 480 top-level centred in the monitor's work
// area, a GtkTextView (editable, no wrapping, the theme's interface font) filling it inside a
// GtkScrolledWindow, and a nested main loop until the window is destroyed. Built as a module of
// its own; see viewer_module.h.
#include <gtk/gtk.h>

#include <type_traits>

#include "viewer_module.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// GTK must see a display before anything else; a failed attempt (no server yet) is tried again
// at the next viewer.
bool GtkReady() {
  static bool ready = false;
  if (!ready) ready = gtk_init_check(nullptr, nullptr);
  return ready;
}

GdkRectangle WorkArea(GdkDisplay* display) {
  GdkRectangle area{0, 0, kWidth, kHeight};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

void QuitLoop(GtkWidget*, gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); }

using Pump = void (*)();

gboolean RunPump(gpointer pump) {
  (*static_cast<Pump*>(pump))();
  return G_SOURCE_CONTINUE;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int PriskViewerShow(const char* caption,
                                                                      const char* text,
                                                                      size_t textLength,
                                                                      void (*pump)()) {
  static_assert(std::is_same_v<decltype(&PriskViewerShow), PriskViewerShowFn>);
  if (!GtkReady()) return 0;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return 0;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), caption);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_widget_set_size_request(window, kWidth, kHeight);
  // Centred as on Windows: truncating division, so a work area smaller than the window puts it
  // left of or above the area.
  const GdkRectangle area = WorkArea(display);
  gtk_window_move(GTK_WINDOW(window), area.x + (area.width - kWidth) / 2,
                  area.y + (area.height - kHeight) / 2);

  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_NONE);
  // One insertion: the view lays out the lines it shows first and the rest in idle steps, so a
  // large text opens at once.
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text,
                           static_cast<gint>(textLength));
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_container_add(GTK_CONTAINER(window), scrolled);

  // Closing the window (the window manager's close, WM_DELETE_WINDOW) destroys it by default;
  // destruction ends the loop.
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect(window, "destroy", G_CALLBACK(QuitLoop), loop);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  // The thread's posted tasks keep running while the window is open, as a Windows message loop
  // keeps serving the thread's other windows.
  Pump pumpCopy = pump;
  const guint pumpSource = pump != nullptr ? g_timeout_add(10, RunPump, &pumpCopy) : 0;
  g_main_loop_run(loop);
  if (pumpSource != 0) g_source_remove(pumpSource);
  g_main_loop_unref(loop);
  // The X requests that take the window off the screen leave now, not at the next viewer.
  gdk_display_flush(display);
  return 1;
}
