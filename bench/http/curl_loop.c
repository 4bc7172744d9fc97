/* The libcurl anchors of the whole-process HTTP rows:
 *   curl_loop URL N         N GETs of one URL, a fresh easy handle (and so a fresh connection)
 *                           for each, the body discarded;
 *   curl_loop --memory URL  one GET, the body written into one growing buffer (doubled by
 *                           realloc, blocks of 8 MB and more given the large-page advice the
 *                           library gives its host blocks): what any in-memory download does. */
#include <curl/curl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

static size_t Discard(char* data, size_t size, size_t count, void* user) {
  (void)data;
  *(size_t*)user += size * count;
  return size * count;
}

struct Growing {
  char* data;
  size_t size, capacity;
};

static size_t Keep(char* data, size_t size, size_t count, void* user) {
  struct Growing* b = user;
  size_t n = size * count;
  if (b->size + n > b->capacity) {
    size_t grown = b->capacity ? b->capacity * 2 : 16384;
    while (grown < b->size + n) grown *= 2;
    char* moved = realloc(b->data, grown);
    if (!moved) return 0;
    b->data = moved;
    b->capacity = grown;
    if (grown >= ((size_t)8 << 20)) {
      uintptr_t start = ((uintptr_t)moved + 4095) & ~(uintptr_t)4095;
      uintptr_t end = ((uintptr_t)moved + grown) & ~(uintptr_t)4095;
      if (end > start) madvise((void*)start, end - start, MADV_HUGEPAGE);
    }
  }
  memcpy(b->data + b->size, data, n);
  b->size += n;
  return n;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "--memory") == 0) {
    struct Growing body = {0};
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, argv[2]);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Keep);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(easy) != CURLE_OK) {
      fprintf(stderr, "request failed\n");
      return 1;
    }
    curl_easy_cleanup(easy);
    curl_global_cleanup();
    printf("%zu\n", body.size);
    free(body.data);
    return 0;
  }
  if (argc != 3) {
    fprintf(stderr, "usage: curl_loop URL N | curl_loop --memory URL\n");
    return 2;
  }
  long n = strtol(argv[2], NULL, 10);
  size_t total = 0;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  for (long i = 0; i < n; ++i) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, argv[1]);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &total);
    if (curl_easy_perform(easy) != CURLE_OK) {
      fprintf(stderr, "request %ld failed\n", i);
      return 1;
    }
    curl_easy_cleanup(easy);
  }
  curl_global_cleanup();
  printf("%zu\n", total);
  return 0;
}
