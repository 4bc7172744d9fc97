// The anchor under Wine: WinINet called directly, as a plain program would, with none of the
// library's layers.
//   wininet_fetch get URL      one request, the body read in 256 KB pieces and discarded
//   wininet_fetch loop URL N   N requests in a row, each with its own session
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

bool Fetch(const char* url, std::vector<char>& buffer, unsigned long long& total) {
  HINTERNET session = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (session == nullptr) return false;
  HINTERNET request = InternetOpenUrlA(session, url, nullptr, 0,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  bool ok = request != nullptr;
  if (ok) {
    DWORD read = 0;
    while (InternetReadFile(request, buffer.data(), static_cast<DWORD>(buffer.size()), &read) &&
           read > 0) {
      total += read;
    }
    InternetCloseHandle(request);
  }
  InternetCloseHandle(session);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: wininet_fetch get URL | loop URL N\n");
    return 2;
  }
  std::vector<char> buffer(256 * 1024);
  unsigned long long total = 0;
  long count =
      std::string_view(argv[1]) == "loop" && argc > 3 ? std::strtol(argv[3], nullptr, 10) : 1;
  for (long i = 0; i < count; ++i) {
    if (!Fetch(argv[2], buffer, total)) {
      std::fprintf(stderr, "request %ld failed\n", i);
      return 1;
    }
  }
  std::printf("%llu\n", total);
  return 0;
}
