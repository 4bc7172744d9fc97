// URL escaping and unescaping as 澄砾URL编码 / 澄砾URL解码 do it (one pass into a buffer sized
// for the worst case, then the exact-size copy the host gets), beside curl_easy_escape and
// curl_easy_unescape on the same 8 MB text.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "encoding/url_codec.h"

namespace {

// Web-form-like text: ASCII words with spaces and punctuation, and GBK characters.
const std::string& Plain() {
  static const std::string text = [] {
    std::mt19937 rng(42);
    std::string s;
    const char* pieces[] = {"name=", "value", " ", "&", "\xD6\xD0\xCE\xC4", "2024-01-01", "/path",
                            "\xC4\xE3\xBA\xC3", "?q=", "x.y_z"};
    while (s.size() < (8u << 20)) s += pieces[rng() % 10];
    return s;
  }();
  return text;
}

const std::string& Escaped() {
  static const std::string text = [] {
    const std::string& in = Plain();
    std::string out(in.size() * 3 + 1, 0);
    out.resize(prisk::UrlEncodeBytes(reinterpret_cast<const uint8_t*>(in.data()), in.size(),
                                     false, out.data()));
    return out;
  }();
  return text;
}

void BM_Ours_Escape(benchmark::State& state) {
  const std::string& in = Plain();
  for (auto _ : state) {
    std::unique_ptr<char[]> out(new char[in.size() * 3 + 1]);
    size_t n = prisk::UrlEncodeBytes(reinterpret_cast<const uint8_t*>(in.data()), in.size(),
                                     false, out.get());
    std::unique_ptr<char[]> result(new char[n + 1]);  // the host's copy
    std::memcpy(result.get(), out.get(), n);
    benchmark::DoNotOptimize(result.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

void BM_Ours_Unescape(benchmark::State& state) {
  const std::string& in = Escaped();
  for (auto _ : state) {
    std::unique_ptr<char[]> out(new char[in.size()]);
    size_t n = prisk::UrlDecodeBytes(in.data(), in.size(), out.get());
    std::unique_ptr<char[]> result(new char[n + 1]);
    std::memcpy(result.get(), out.get(), n);
    benchmark::DoNotOptimize(result.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

void BM_Curl_Escape(benchmark::State& state) {
  const std::string& in = Plain();
  CURL* curl = curl_easy_init();
  for (auto _ : state) {
    char* out = curl_easy_escape(curl, in.data(), static_cast<int>(in.size()));
    benchmark::DoNotOptimize(out);
    curl_free(out);
  }
  curl_easy_cleanup(curl);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

void BM_Curl_Unescape(benchmark::State& state) {
  const std::string& in = Escaped();
  CURL* curl = curl_easy_init();
  for (auto _ : state) {
    int n = 0;
    char* out = curl_easy_unescape(curl, in.data(), static_cast<int>(in.size()), &n);
    benchmark::DoNotOptimize(out);
    curl_free(out);
  }
  curl_easy_cleanup(curl);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

}  // namespace

BENCHMARK(BM_Ours_Escape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curl_Escape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Unescape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curl_Unescape)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
