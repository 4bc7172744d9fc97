// Base64 speed: our encoder and lenient decoder beside libmodpbase64 (the fastest Base64 library
// Debian packages) on the same 1 MiB input, when that library is installed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "encoding/base64.h"
#include "table/inputs.h"

#if PRISK_HAVE_MODP
#include <modp_b64.h>
#endif

namespace {

constexpr size_t kInputBytes = 1 << 20;

const std::string& RandomBytes() {
  static const std::string bytes = bench::RandomBytes(kInputBytes, 42);
  return bytes;
}

const std::string& EncodedText() {
  static const std::string text = prisk::EncodeBase64(RandomBytes().data(), kInputBytes);
  return text;
}

void BM_EncodeBase64(benchmark::State& state) {
  const std::string& in = RandomBytes();
  std::vector<char> out(prisk::Base64EncodedLength(in.size()) + 1);
  for (auto _ : state) {
    prisk::EncodeBase64To(reinterpret_cast<const uint8_t*>(in.data()),
                          static_cast<int32_t>(in.size()), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_EncodeBase64);

// The decoder allocates its result buffer on every call, as the command does.
void BM_DecodeBase64(benchmark::State& state) {
  const std::string& in = EncodedText();
  prisk::Base64Buffer buffer;
  for (auto _ : state) {
    prisk::DecodeBase64(in.data(), static_cast<int32_t>(in.size()), false, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_DecodeBase64);

// Line-wrapped input (76 characters and CR LF) takes the careful path at every break.
void BM_DecodeBase64Wrapped(benchmark::State& state) {
  std::string in;
  const std::string& flat = EncodedText();
  for (size_t i = 0; i < flat.size(); i += 76) in += flat.substr(i, 76) + "\r\n";
  prisk::Base64Buffer buffer;
  for (auto _ : state) {
    prisk::DecodeBase64(in.data(), static_cast<int32_t>(in.size()), false, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_DecodeBase64Wrapped);

#if PRISK_HAVE_MODP
void BM_ModpEncode(benchmark::State& state) {
  const std::string& in = RandomBytes();
  std::vector<char> out(modp_b64_encode_len(in.size()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(modp_b64_encode(out.data(), in.data(), in.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_ModpEncode);

void BM_ModpDecode(benchmark::State& state) {
  const std::string& in = EncodedText();
  for (auto _ : state) {
    // Allocated per call too, for a like-for-like comparison.
    std::unique_ptr<char[]> out(new char[modp_b64_decode_len(in.size())]);
    benchmark::DoNotOptimize(modp_b64_decode(out.get(), in.data(), in.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_ModpDecode);
#endif

}  // namespace

BENCHMARK_MAIN();
