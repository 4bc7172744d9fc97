/* The program's own runtime names, linked into eplhost_static.exe beside the static library:
   malloc, free, memcpy, operator new (GNU and Microsoft manglings), zlib's inflate and crc32,
   and msvcrt's import slot of malloc, each with other behaviour (no memory, no copy, a data
   error, a zero checksum) and counted. A library that bound any of them would give other
   answers or crash, and the count makes the host fail. */
typedef unsigned int size_t;

static int g_calls;

int EplhostClashCalls(void) { return g_calls; }

void* malloc(size_t size) {
  (void)size;
  ++g_calls;
  return 0;
}

void free(void* block) {
  (void)block;
  ++g_calls;
}

void* memcpy(void* destination, const void* source, size_t size) {
  (void)source;
  (void)size;
  ++g_calls;
  return destination;
}

void* ClashNew(size_t size) __asm__("__Znwj");
void* ClashNew(size_t size) {
  (void)size;
  ++g_calls;
  return 0;
}

void* ClashMsNew(size_t size) {
  (void)size;
  ++g_calls;
  return 0;
}
/* The Microsoft name is no C identifier: an entry of its own that jumps to the body. */
__asm__(".globl \"??2@YAPAXI@Z\"\n\"??2@YAPAXI@Z\":\n\tjmp _ClashMsNew\n");

int inflate(void* stream, int flush) {
  (void)stream;
  (void)flush;
  ++g_calls;
  return -3; /* Z_DATA_ERROR */
}

unsigned long crc32(unsigned long crc, const unsigned char* data, unsigned int length) {
  (void)crc;
  (void)data;
  (void)length;
  ++g_calls;
  return 0;
}

void* (*ClashMallocSlot)(size_t) __asm__("__imp__malloc") = malloc;
