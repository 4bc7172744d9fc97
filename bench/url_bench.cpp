// URL escaping and unescaping as 澄砾URL编码 / 澄砾URL解码 do it (one pass into a buffer sized
// for the worst case, then the exact-size copy the host gets), beside curl_easy_escape and
// curl_easy_unescape on the same 8 MB text; unescaping also on Chinese text escaped whole and on
// long words with few escapes.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "encoding/url_codec.h"
#include "table/inputs.h"

namespace {

// Web-form-like text: ASCII words with spaces and punctuation, and GBK characters.
const std::string& Plain() {
  static const std::string text = bench::UrlPlainText(8u << 20);
  return text;
}

std::string Escape(const std::string& in) {
  std::string out(in.size() * 3 + 1, 0);
  out.resize(prisk::UrlEncodeBytes(reinterpret_cast<const uint8_t*>(in.data()), in.size(), false,
                                   out.data()));
  return out;
}

// The mixed text escaped: short runs of letters and digits between escapes.
const std::string& Escaped() {
  static const std::string text = Escape(Plain());
  return text;
}

// Chinese text only (GBK characters from the level-1 and level-2 rows): every byte an escape.
const std::string& EscapedChinese() {
  static const std::string text = [] {
    std::mt19937 rng(7);
    std::string s;
    while (s.size() < (8u << 20)) {
      s.push_back(static_cast<char>(0xB0 + rng() % 0x48));
      s.push_back(static_cast<char>(0xA1 + rng() % 0x5E));
    }
    return Escape(s);
  }();
  return text;
}

// Long words of letters and digits with an escaped space or "/" between them now and then.
const std::string& FewEscapes() {
  static const std::string text = Escape(bench::FewEscapesText(8u << 20));
  return text;
}

void BM_Ours_Escape(benchmark::State& state) {
  const std::string& in = Plain();
  for (auto _ : state) {
    std::unique_ptr<char[]> out(new char[in.size() * 3 + 1]);
    size_t n = prisk::UrlEncodeBytes(reinterpret_cast<const uint8_t*>(in.data()), in.size(), false,
                                     out.get());
    std::unique_ptr<char[]> result(new char[n + 1]);  // the host's copy
    std::memcpy(result.get(), out.get(), n);
    benchmark::DoNotOptimize(result.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

void BM_Ours_Unescape(benchmark::State& state, const std::string& (*data)()) {
  const std::string& in = data();
  for (auto _ : state) {
    std::unique_ptr<char[]> out(new char[in.size()]);
    size_t n = prisk::UrlDecodeBytes(in.data(), in.size(), out.get());
    std::unique_ptr<char[]> result(new char[n + 1]);
    std::memcpy(result.get(), out.get(), n);
    benchmark::DoNotOptimize(result.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

// The one-character-at-a-time way, which processors without SSE2 take.
void BM_Scalar_Unescape(benchmark::State& state, const std::string& (*data)()) {
  const std::string& in = data();
  for (auto _ : state) {
    std::unique_ptr<char[]> out(new char[in.size()]);
    size_t n =
        prisk::UrlDecodeBytesWith(prisk::UrlDecodePath::kScalar, in.data(), in.size(), out.get());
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

void BM_Curl_Unescape(benchmark::State& state, const std::string& (*data)()) {
  const std::string& in = data();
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
BENCHMARK_CAPTURE(BM_Ours_Unescape, mixed, &Escaped)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Curl_Unescape, mixed, &Escaped)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scalar_Unescape, mixed, &Escaped)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours_Unescape, chinese, &EscapedChinese)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Curl_Unescape, chinese, &EscapedChinese)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scalar_Unescape, chinese, &EscapedChinese)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours_Unescape, few_escapes, &FewEscapes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Curl_Unescape, few_escapes, &FewEscapes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scalar_Unescape, few_escapes, &FewEscapes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
