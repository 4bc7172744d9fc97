/* A program that only links PriskHttp_static.lib in: it asks the notify entry for its own name
   (the set-up runs) and returns 0 when it got one. Linked against a kernel32.lib of the
   library's core imports alone (cmake/static_lib/kernel32_core.def) and nothing else, it shows
   that the library needs no other import of the program's import libraries. */
int __stdcall PriskHttp_ProcessNotifyLib(int message, unsigned first, unsigned second);

int CoreEntry(void) {
  int name = PriskHttp_ProcessNotifyLib(15, 0, 0);
  return name == 0 || name == -1;
}
