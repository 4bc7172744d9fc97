// Keyword extraction speed: walking a 10 MB page with 100 000 matches by feeding each end
// position back as the next start position, with and without case folding. The walk must take
// time linear in the page, so its cost per page byte stays flat as the page grows.
#include <benchmark/benchmark.h>

#include <string>

#include "util/keyword_extract.h"

namespace {

// `matches` items of about 100 bytes each: mixed ASCII markup and GBK text.
std::string MakePage(int matches) {
  std::string page;
  page.reserve(static_cast<size_t>(matches) * 104);
  for (int i = 0; i < matches; ++i) {
    page += "<div class=\"row\">\xD6\xD0\xCE\xC4 text ";
    page += std::to_string(i);
    page += i % 2 == 0 ? " <A HREF=\"/item/" : " <a href=\"/item/";
    page += std::to_string(i);
    page += "\">\xC1\xB4\xBD\xD3</a> padding padding</div>\r\n";
  }
  return page;
}

void Walk(benchmark::State& state, bool caseSensitive, const std::string& start) {
  const int matches = static_cast<int>(state.range(0));
  const std::string page = MakePage(matches);
  prisk::ExtractOptions options;
  options.caseSensitive = caseSensitive;
  int found = 0;
  for (auto _ : state) {
    int32_t position = 0;
    found = 0;
    for (;;) {
      int32_t next = position;
      std::string piece =
          prisk::ExtractBetweenKeywords(page.c_str(), start, "", "\"", position, &next, options);
      if (next == position) break;
      position = next;
      ++found;
      benchmark::DoNotOptimize(piece.data());
    }
  }
  state.counters["found"] = found;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

// A start keyword beginning with a letter (both cases are candidates) and one beginning with
// markup.
void BM_WalkIgnoringCase(benchmark::State& state) { Walk(state, false, "href=\""); }
void BM_WalkIgnoringCaseMarkup(benchmark::State& state) { Walk(state, false, "<a href=\""); }
void BM_WalkCaseSensitive(benchmark::State& state) { Walk(state, true, "href=\""); }
// 1 000 to 100 000 matches: 0.1 MB to 10 MB pages.
BENCHMARK(BM_WalkIgnoringCase)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkIgnoringCaseMarkup)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkCaseSensitive)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
