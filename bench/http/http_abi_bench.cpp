// The HTTP rows measured in-process: 澄砾HTTP读文件 called through its ABI entry by the table's
// harness (the library loaded as the host loads it, the result released by the host), beside
// libcurl in the same process writing each body into one growing buffer, as any in-memory
// download does. Ours and the anchor alternate; each figure is the median of the runs.
//   http_abi_bench [--lib PATH] [--reps N] BIG_URL SMALL_URL COUNT ROWS_FILE
#include <curl/curl.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "harness.h"

namespace {

// One growing buffer: doubled by realloc, each new block of 8 MB and more given the large-page
// advice the library gives its host blocks, so both sides fill memory treated alike.
struct GrowingBuffer {
  char* data = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  ~GrowingBuffer() { std::free(data); }
  bool Append(const char* bytes, size_t n) {
    if (size + n > capacity) {
      size_t grown = capacity ? capacity * 2 : 16384;
      while (grown < size + n) grown *= 2;
      char* moved = static_cast<char*>(std::realloc(data, grown));
      if (!moved) return false;
      data = moved;
      capacity = grown;
      if (grown >= (size_t{8} << 20)) {
        // madvise takes page-aligned ranges: the whole pages inside the block.
        uintptr_t start = (reinterpret_cast<uintptr_t>(data) + 4095) & ~uintptr_t{4095};
        uintptr_t end = (reinterpret_cast<uintptr_t>(data) + grown) & ~uintptr_t{4095};
        if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
      }
    }
    std::memcpy(data + size, bytes, n);
    size += n;
    return true;
  }
};

size_t OnBody(char* bytes, size_t size, size_t count, void* user) {
  return static_cast<GrowingBuffer*>(user)->Append(bytes, size * count) ? size * count : 0;
}

// A fresh easy handle (and so a fresh connection) for the request, the body into memory.
size_t CurlGet(const std::string& url) {
  GrowingBuffer body;
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  CURLcode result = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  if (result != CURLE_OK) {
    std::fprintf(stderr, "http_abi_bench: libcurl failed on %s\n", url.c_str());
    std::exit(1);
  }
  return body.size;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = EPLHOST_DEFAULT_LIBRARY;
  {
    std::string self = argv[0];
    size_t slash = self.find_last_of('/');
    if (slash != std::string::npos) lib = self.substr(0, slash + 1) + lib;
  }
  int reps = 5;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--lib" && i + 1 < argc) {
      lib = argv[++i];
    } else if (a == "--reps" && i + 1 < argc) {
      reps = std::atoi(argv[++i]);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 4) {
    std::fprintf(stderr, "usage: http_abi_bench [--lib PATH] [--reps N] BIG_URL SMALL_URL COUNT ROWS\n");
    return 2;
  }
  const std::string bigUrl = positional[0], smallUrl = positional[1];
  const int count = std::atoi(positional[2].c_str());
  curl_global_init(CURL_GLOBAL_DEFAULT);
  try {
    bench::Library library(lib);
    bench::RowSink sink(positional[3]);
    const int readFile = library.Command("PriskGetHttpFile");
    auto fetch = [&](const std::string& url) {
      bench::Arg arg = bench::Arg::Text(library.Host(), url);
      return library.Call(readFile, {&arg});
    };

    const int64_t bigBytes = fetch(bigUrl);
    if (bigBytes <= 0 || static_cast<size_t>(bigBytes) != CurlGet(bigUrl)) {
      std::fprintf(stderr, "http_abi_bench: the two sides disagree on %s\n", bigUrl.c_str());
      return 1;
    }
    bench::Pair big = bench::Interleaved(reps, [&] { fetch(bigUrl); }, [&] { CurlGet(bigUrl); });
    bench::Row row;
    row.workload = "澄砾HTTP读文件, " + std::to_string(bigBytes >> 20) + " MB, in-process";
    row.anchor = "libcurl, write callback into one growing buffer";
    row.ours = bench::Mbps(static_cast<double>(bigBytes), big.ours);
    row.theirs = bench::Mbps(static_cast<double>(bigBytes), big.theirs);
    row.ratio = row.ours_value = big.theirs / big.ours;
    row.target = 1.0;
    sink.Add(row);
    std::printf("%s   ours %s   libcurl loop %s   ratio %.2f (>= 1.0)\n", row.workload.c_str(),
                row.ours.c_str(), row.theirs.c_str(), row.ratio);

    bench::Pair small = bench::Interleaved(
        reps,
        [&] {
          for (int i = 0; i < count; ++i) fetch(smallUrl);
        },
        [&] {
          for (int i = 0; i < count; ++i) CurlGet(smallUrl);
        });
    bench::Row gets;
    gets.workload = std::to_string(count) + " sequential 1 KB GETs, in-process";
    gets.anchor = "libcurl, fresh easy handle per request, body into memory";
    gets.ours = std::to_string(static_cast<int>(count / small.ours)) + " GET/s";
    gets.theirs = std::to_string(static_cast<int>(count / small.theirs)) + " GET/s";
    gets.ratio = gets.ours_value = small.theirs / small.ours;
    gets.target = 0.8;
    sink.Add(gets);
    std::printf("%s   ours %s   libcurl loop %s   ratio %.2f (>= 0.8)\n", gets.workload.c_str(),
                gets.ours.c_str(), gets.theirs.c_str(), gets.ratio);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "http_abi_bench: %s\n", e.what());
    return 1;
  }
  curl_global_cleanup();
  return 0;
}
