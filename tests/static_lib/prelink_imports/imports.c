/* A library object for check_prelink_imports.py: a newer kernel32 function called by its plain
   name and through its import symbol, a core function, and a DLL's function that its import
   library gives by ordinal only. */
__declspec(dllimport) int __stdcall ByOrdinal(int);
__declspec(dllimport) unsigned long long __stdcall GetTickCount64(void);
unsigned long long __stdcall PlainGetTickCount64(void) __asm__("_GetTickCount64@0");
__declspec(dllimport) void __stdcall Sleep(unsigned long);

unsigned long long Kept(void) {
  Sleep(0);
  return GetTickCount64() + PlainGetTickCount64() + ByOrdinal(1);
}
