// Speed and memory of the JSON value model, reader and text forms on generated 20 MB
// documents (number-heavy and object-heavy), side by side with RapidJSON and jsoncpp.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include <json/json.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"
#include "json/value/json_value.h"
#include "table/inputs.h"

namespace {

constexpr size_t kDocumentSize = 20 << 20;

// The first call builds both documents, whichever is asked for. Callers take the reference before
// their loop or first heap reading, so neither the time nor the memory of generating them is
// counted.
const std::string& Document(int which) {
  static const std::string numbers = bench::NumberHeavyJson(kDocumentSize);
  static const std::string objects = bench::ObjectHeavyJson(kDocumentSize);
  return which == 0 ? numbers : objects;
}

const char* Name(int which) { return which == 0 ? "numbers" : "objects"; }

// glibc counts blocks inside its arenas in uordblks and blocks mapped directly with mmap in
// hblkhd. Large allocations usually go the second way, so leaving out either figure would
// understate a tree.
size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// ---- parsing ---------------------------------------------------------------------------

void BM_Parse_Prisk(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The value lives inside the loop body, so freeing the tree is timed along with building it.
    // The two anchors below are set up the same way.
    prisk::json::JsonValue value;
    std::string error;
    bool ok = prisk::json::ParseJsonText(doc, false, value, error);
    if (!ok) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(value);
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  state.SetBytesProcessed(state.iterations() * doc.size());
}

void BM_Parse_RapidJson(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rapidjson::Document d;
    // The length is passed along, so RapidJSON need not search for the end of the text.
    d.Parse(doc.c_str(), doc.size());
    if (d.HasParseError()) state.SkipWithError("parse error");
    benchmark::DoNotOptimize(d);
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  state.SetBytesProcessed(state.iterations() * doc.size());
}

void BM_Parse_JsonCpp(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Json::Value root;
    // A new reader each pass, so nothing it holds is carried from one parse to the next.
    Json::Reader reader;
    if (!reader.parse(doc, root)) state.SkipWithError("parse error");
    benchmark::DoNotOptimize(root);
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  state.SetBytesProcessed(state.iterations() * doc.size());
}

// ---- memory of the parsed tree (heap in use while it lives, over the document size) ------

void BM_Memory(benchmark::State& state) {
  int which = static_cast<int>(state.range(0));
  int library = static_cast<int>(state.range(1));
  const std::string& doc = Document(which);
  double ratio = 0;
  for (auto _ : state) {
    // Read after the document exists, so the difference below covers what parsing adds: the tree
    // and whatever the parser objects still hold.
    size_t before = HeapInUse();
    size_t after = before;
    if (library == 0) {
      prisk::json::JsonValue value;
      std::string error;
      prisk::json::ParseJsonText(doc, false, value, error);
      // Each branch reads the heap before its closing brace. After the brace the tree is already
      // destroyed, and the reading would show almost nothing.
      after = HeapInUse();
    } else if (library == 1) {
      rapidjson::Document d;
      d.Parse(doc.c_str(), doc.size());
      after = HeapInUse();
    } else {
      Json::Value root;
      Json::Reader reader;
      reader.parse(doc, root);
      after = HeapInUse();
    }
    // Heap growth per byte of JSON: a tree of 62,914,560 bytes from a document of 20,971,520 bytes
    // gives 3.0. With several iterations the last one would stand.
    ratio = static_cast<double>(after - before) / doc.size();
  }
  state.counters["tree_per_doc_byte"] = ratio;
  // The arguments appear in the report only as numbers, so the label spells out the document and
  // the library.
  state.SetLabel(std::string(Name(which)) + (library == 0   ? " prisk"
                                             : library == 1 ? " rapidjson"
                                                            : " jsoncpp"));
}

// ---- writing ---------------------------------------------------------------------------

void BM_Compact_Prisk(benchmark::State& state) {
  prisk::json::JsonValue value;
  std::string error;
  // Parsed once before the loop, so only the writing is timed.
  prisk::json::ParseJsonText(Document(static_cast<int>(state.range(0))), false, value, error);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = prisk::json::CompactText(value);
    // The output length is known only after writing, so it is taken in the loop and the last value
    // is used for the rate. The rate is therefore per byte of text written, not per byte of the
    // source document.
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_Styled_Prisk(benchmark::State& state) {
  prisk::json::JsonValue value;
  std::string error;
  prisk::json::ParseJsonText(Document(static_cast<int>(state.range(0))), false, value, error);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = prisk::json::StyledText(value);
    // Indentation and line breaks count as output too, so the styled MB/s can look higher than the
    // compact one for the same tree. Compare the libraries within one form, not the two forms with
    // each other.
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  state.SetBytesProcessed(state.iterations() * bytes);
}

// WriterT decides between compact and indented output. Accept walks the parsed tree and sends each
// value to the writer, which appends to the buffer.
template <typename WriterT>
void RapidWrite(benchmark::State& state) {
  rapidjson::Document d;
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  d.Parse(doc.c_str(), doc.size());
  size_t bytes = 0;
  for (auto _ : state) {
    // A new buffer for each pass, so its growth from empty is part of the time, as it is for the
    // strings the other libraries return.
    rapidjson::StringBuffer buffer;
    WriterT writer(buffer);
    d.Accept(writer);
    bytes = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_Compact_RapidJson(benchmark::State& state) {
  RapidWrite<rapidjson::Writer<rapidjson::StringBuffer>>(state);
}
void BM_Styled_RapidJson(benchmark::State& state) {
  RapidWrite<rapidjson::PrettyWriter<rapidjson::StringBuffer>>(state);
}

// The jsoncpp counterpart of RapidWrite: one parse up front, then a new writer and a new result
// string in every pass.
template <typename WriterT>
void JsonCppWrite(benchmark::State& state) {
  Json::Value root;
  Json::Reader reader;
  reader.parse(Document(static_cast<int>(state.range(0))), root);
  size_t bytes = 0;
  for (auto _ : state) {
    WriterT writer;
    std::string text = writer.write(root);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(Name(static_cast<int>(state.range(0))));
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_Compact_JsonCpp(benchmark::State& state) { JsonCppWrite<Json::FastWriter>(state); }
void BM_Styled_JsonCpp(benchmark::State& state) { JsonCppWrite<Json::StyledWriter>(state); }

// Expands to calls chained onto the registration: argument 0 is the number-heavy document, 1 the
// object-heavy one, and each runs for at least one second.
#define DOCS ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)
BENCHMARK(BM_Parse_Prisk) DOCS;
BENCHMARK(BM_Parse_RapidJson) DOCS;
BENCHMARK(BM_Parse_JsonCpp) DOCS;
BENCHMARK(BM_Compact_Prisk) DOCS;
BENCHMARK(BM_Compact_RapidJson) DOCS;
BENCHMARK(BM_Compact_JsonCpp) DOCS;
BENCHMARK(BM_Styled_Prisk) DOCS;
BENCHMARK(BM_Styled_RapidJson) DOCS;
BENCHMARK(BM_Styled_JsonCpp) DOCS;
// Six runs, two documents by three libraries. The first value is the document and the second the
// library, so {1, 2} is the object-heavy document in jsoncpp. One iteration is enough, because the
// result is a heap size and not a time.
BENCHMARK(BM_Memory)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
