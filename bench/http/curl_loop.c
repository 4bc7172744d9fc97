/* The anchor for sequential small requests: N GETs of one URL with plain libcurl, a fresh easy
 * handle (and so a fresh connection) for each, the body discarded.
 *   curl_loop URL N */
#include <curl/curl.h>
#include <stdio.h>
#include <stdlib.h>

static size_t Discard(char* data, size_t size, size_t count, void* user) {
  (void)data;
  *(size_t*)user += size * count;
  return size * count;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: curl_loop URL N\n");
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
