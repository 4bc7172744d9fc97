// GBK <-> UTF-8 through CodePageConverter on 50 MB of Chinese text, beside glibc iconv (CP936)
// and ICU (windows-936) on the same text. Bytes processed are input bytes.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "encoding/codepage_converter.h"
#include "table/inputs.h"

namespace {

// Hanzi of GB 2312 (B0A1-F7FE) in random order, a full-width comma or an ASCII space now and
// then, and a line break every 40 characters or so: 50 MB of GBK.
const std::string& GbkText() {
  // Built on the first call and kept for the process. Each caller fetches it before its timed
  // loop, so generating the text is not measured. 50u << 20 is 52,428,800 bytes, which fits the
  // int32_t lengths the converters take.
  static const std::string text = bench::GbkText(50u << 20);
  return text;
}

const std::string& Utf8Text() {
  static const std::string text = [] {
    prisk::CodePageConverter c;
    const std::string& g = GbkText();
    const char* u = c.AnsiToUtf8(g.data(), static_cast<int32_t>(g.size()));
    // The result is copied by its explicit length while the converter is still alive.
    return std::string(u, c.utf8Length());
  }();
  return text;
}

void BM_Ours_GbkToUtf8(benchmark::State& state) {
  const std::string& in = GbkText();
  for (auto _ : state) {
    // A new converter for each pass, so its construction and destruction are timed together with
    // the conversion.
    prisk::CodePageConverter c;
    benchmark::DoNotOptimize(c.AnsiToUtf8(in.data(), static_cast<int32_t>(in.size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

void BM_Ours_Utf8ToGbk(benchmark::State& state) {
  const std::string& in = Utf8Text();
  for (auto _ : state) {
    prisk::CodePageConverter c;
    benchmark::DoNotOptimize(c.Utf8ToAnsi(in.data(), static_cast<int32_t>(in.size())));
  }
  // The bytes counted are UTF-8, three per hanzi instead of the two in GBK, so MB/s in the two
  // directions are not rates per character.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

void RunIconv(benchmark::State& state, const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  // Enough for both directions: a two-byte hanzi grows to three bytes of UTF-8, and the way back
  // shrinks. It is allocated once, outside the timing.
  std::vector<char> out(in.size() * 2 + 16);
  for (auto _ : state) {
    // iconv advances both pointers and lowers both counts, so all four are set again for each
    // pass; otherwise the second pass would find no input left.
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    benchmark::DoNotOptimize(dst);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

void BM_Iconv_GbkToUtf8(benchmark::State& state) { RunIconv(state, "UTF-8", "CP936", GbkText()); }
void BM_Iconv_Utf8ToGbk(benchmark::State& state) { RunIconv(state, "CP936", "UTF-8", Utf8Text()); }

void RunIcu(benchmark::State& state, const char* to, const char* from, const std::string& in) {
  std::vector<char> out(in.size() * 2 + 16);
  for (auto _ : state) {
    // ICU calls return at once when the status already holds a failure, so each pass starts from a
    // fresh one.
    UErrorCode err = U_ZERO_ERROR;
    // ucnv_convert looks up and opens both converters by name on every call, so that cost is
    // inside the timing here, while RunIconv opens its descriptor once before the loop.
    int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), in.data(),
                             static_cast<int32_t>(in.size()), &err);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

void BM_Icu_GbkToUtf8(benchmark::State& state) { RunIcu(state, "UTF-8", "windows-936", GbkText()); }
void BM_Icu_Utf8ToGbk(benchmark::State& state) {
  RunIcu(state, "windows-936", "UTF-8", Utf8Text());
}

}  // namespace

BENCHMARK(BM_Ours_GbkToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iconv_GbkToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Icu_GbkToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Utf8ToGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iconv_Utf8ToGbk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Icu_Utf8ToGbk)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
