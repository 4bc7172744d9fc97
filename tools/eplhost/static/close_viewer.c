/* Test helper of the static library's viewer check: waits up to ten seconds for a visible
   top-level window whose caption begins with "JSON", waits the given number of milliseconds
   more (so that the host's "during" requests run inside the viewer's loop), prints the
   caption's bytes in hex and the length of its edit box's text, and closes it as the user
   would (WM_CLOSE). Exit 1 when no window appeared. */
#include <stdio.h>
#include <stdlib.h>

#include "../platform/win32/eplhost_windows_api.h"

static HWND g_found;

static BOOL CALLBACK Visit(HWND window, LPARAM unused) {
  (void)unused;
  char caption[8];
  if (IsWindowVisible(window) && GetWindowTextA(window, caption, sizeof caption) >= 4 &&
      caption[0] == 'J' && caption[1] == 'S' && caption[2] == 'O' && caption[3] == 'N') {
    g_found = window;
    return FALSE;
  }
  return TRUE;
}

static BOOL CALLBACK FindEdit(HWND child, LPARAM out) {
  char name[16];
  if (GetClassNameA(child, name, sizeof name) > 0 && lstrcmpiA(name, "Edit") == 0) {
    *(HWND*)out = child;
    return FALSE;
  }
  return TRUE;
}

int main(int argc, char** argv) {
  int linger = argc > 1 ? atoi(argv[1]) : 0;
  for (int waited = 0; g_found == NULL && waited < 10000; waited += 20) {
    EnumWindows(Visit, 0);
    if (g_found == NULL) Sleep(20);
  }
  if (g_found == NULL) {
    printf("no viewer window\n");
    return 1;
  }
  Sleep(linger);
  char caption[256];
  int n = GetWindowTextA(g_found, caption, sizeof caption);
  HWND edit = NULL;
  EnumChildWindows(g_found, FindEdit, (LPARAM)&edit);
  printf("caption ");
  for (int i = 0; i < n; ++i) printf("%02X", (unsigned char)caption[i]);
  /* The message itself: GetWindowText* do not ask a window of another process. */
  printf(" text %d\n", edit != NULL ? (int)SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0) : -1);
  fflush(stdout);
  PostMessageA(g_found, WM_CLOSE, 0, 0);
  return 0;
}
