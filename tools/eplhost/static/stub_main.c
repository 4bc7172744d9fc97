/* The smallest program statically linked with PriskHttp_static.lib: no C runtime, its own entry
   point, kernel32 only. It times the first notify call (the library's set-up), hands over a
   callback that allocates from the process heap, calls 澄砾格式化文件大小 by its static name,
   then 澄砾URL解码 (whose SSE paths keep data on the stack) with the stack at each of the four
   4-byte offsets from a 16-byte boundary, as code compiled by other compilers may leave it,
   and prints "PriskHttp_ProcessNotifyLib <size text> <decoded texts> <set-up microseconds>"
   ("(null)" for each answer when the set-up failed).
   The size of this program is what the library adds to a statically compiled EPL program.
   The set-up time includes loading user32, gdi32, shell32, oleaut32 and wininet, which this
   program, unlike an EPL window program, has not loaded before. */
#include "../platform/win32/eplhost_windows_api.h"

typedef struct {
  unsigned char value[8];
  unsigned int type;
} __attribute__((packed)) Value;

void __cdecl PriskHttp_FormatSize(Value* result, int count, Value* args);
void __cdecl PriskHttp_URLDecode(Value* result, int count, Value* args);

/* Calls a command with its three arguments and the stack `shift` bytes below a 16-byte
   boundary at the call. */
void CallShifted(void (*command)(Value*, int, Value*), Value* result, int count, Value* args,
                 int shift);
__asm__(".globl _CallShifted\n_CallShifted:\n"
        "\tpush %ebp\n\tmov %esp, %ebp\n\tand $-16, %esp\n\tsub 24(%ebp), %esp\n"
        "\tsub $4, %esp\n\tpush 20(%ebp)\n\tpush 16(%ebp)\n\tpush 12(%ebp)\n"
        "\tcall *8(%ebp)\n\tmov %ebp, %esp\n\tpop %ebp\n\tret\n");
int __stdcall PriskHttp_ProcessNotifyLib(int message, unsigned first, unsigned second);

static int __stdcall Callback(int message, unsigned first, unsigned second) {
  (void)second;
  if (message == 2024) return (int)(INT_PTR)HeapAlloc(GetProcessHeap(), 0, first);
  if (message == 2025) HeapFree(GetProcessHeap(), 0, (void*)(INT_PTR)first);
  return 0;
}

static void Write(HANDLE out, const char* text) {
  DWORD n = 0, written;
  while (text[n] != 0) ++n;
  WriteFile(out, text, n, &written, NULL);
}

void StubEntry(void) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  int answer = PriskHttp_ProcessNotifyLib(15, 0, 0);
  /* -1: the set-up failed (a system function missing), and every command gives nothing. */
  const char* name = answer == -1 ? NULL : (const char*)(INT_PTR)answer;
  QueryPerformanceCounter(&end);
  PriskHttp_ProcessNotifyLib(1, (unsigned)(INT_PTR)&Callback, 0);

  Value result = {{0}, 0};
  Value arg = {{0}, 0x80000401u};
  arg.value[0] = 0x00; /* 1536 bytes, little-endian int64 */
  arg.value[1] = 0x06;
  PriskHttp_FormatSize(&result, 1, &arg);
  const char* text = *(const char**)result.value;

  /* Enough escapes in a row for the decoder's 16-escape SSE runs. */
  static const char escaped[] =
      "%41%42%43%44%45%46%47%48%49%4A%4B%4C%4D%4E%4F%50%41%42%43%44%45%46%47%48%49%4A%4B%4C"
      "%4D%4E%4F%50%41%42%43%44%45%46%47%48%49%4A%4B%4C%4D%4E%4F%50";
  const char* decoded[4];
  for (int shift = 0; shift < 4; ++shift) {
    Value decodeArgs[2] = {{{0}, 0x80000004u}, {{0}, 0}};
    const char* in = escaped;
    char* to = (char*)decodeArgs[0].value;
    for (unsigned k = 0; k < sizeof in; ++k) to[k] = ((const char*)&in)[k];
    Value decodedResult = {{0}, 0};
    CallShifted(&PriskHttp_URLDecode, &decodedResult, 2, decodeArgs, shift * 4);
    decoded[shift] = *(const char**)decodedResult.value;
  }

  char micros[24];
  /* In doubles: 64-bit integer division would need libgcc. */
  int us = (int)((double)(end.QuadPart - start.QuadPart) * 1e6 / (double)frequency.QuadPart);
  int i = 23;
  micros[i] = 0;
  do micros[--i] = (char)('0' + us % 10); while ((us /= 10) != 0);

  Write(out, name != NULL ? name : "(null)");
  Write(out, " ");
  Write(out, text != NULL ? text : "(null)");
  Write(out, " ");
  for (int shift = 0; shift < 4; ++shift) {
    Write(out, decoded[shift] != NULL ? decoded[shift] : "(null)");
    Write(out, " ");
  }
  Write(out, micros + i);
  Write(out, "\n");
  ExitProcess(text != NULL ? 0 : 1);
}
