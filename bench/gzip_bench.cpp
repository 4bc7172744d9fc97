// Speed of the gzip codec against calling zlib directly with the same settings: raw deflate
// (level -1, method 8, window bits -15, memory level 8, strategy 0) or raw inflate, CRC-32 of
// the data, into one output block of the right size; the reader also beside libdeflate's own
// gzip decompression and beside itself on zlib's stream alone (its path for members libdeflate
// refuses).
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "compress/gzip_codec.h"
#include "table/inputs.h"
#include "table/zlib_anchor.h"

namespace {

const std::string& Data(int which) {
  static const std::string mixed = bench::MixedData(16 << 20);
  static const std::string zeros(64 << 20, '\0');
  static const std::string body = bench::MixedData(64 << 10);
  return which == 0 ? mixed : which == 1 ? zeros : body;
}

const std::string& Member(int which) {
  static std::string members[3];
  if (members[which].empty()) {
    prisk::ByteBuffer b =
        prisk::GzipCompressBuffer(Data(which).data(), static_cast<int32_t>(Data(which).size()));
    members[which].assign(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return members[which];
}

void ZlibCompress(benchmark::State& state) {
  const std::string& data = Data(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    size_t size = 0;
    benchmark::DoNotOptimize(bench::ZlibGzip(data, size));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void OursCompress(benchmark::State& state) {
  const std::string& data = Data(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    prisk::ByteBuffer out =
        prisk::GzipCompressBuffer(data.data(), static_cast<int32_t>(data.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void ZlibDecompress(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string& member = Member(which);
  for (auto _ : state) {
    if (bench::ZlibGunzip(member) != Data(which).size()) state.SkipWithError("inflate");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Data(which).size()));
}

void OursDecompress(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string& member = Member(which);
  for (auto _ : state) {
    prisk::ByteBuffer out =
        prisk::GzipDecompressBuffer(member.data(), static_cast<int32_t>(member.size()));
    if (out.size() != Data(which).size()) state.SkipWithError("size");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Data(which).size()));
}

void LibdeflateDecompress(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string& member = Member(which);
  const size_t size = bench::GzipSize(member);
  for (auto _ : state) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::unique_ptr<uint8_t[]> out(new uint8_t[size + 1]);
    size_t got = 0;
    if (libdeflate_gzip_decompress(d, member.data(), member.size(), out.get(), size + 1, &got) !=
            LIBDEFLATE_SUCCESS ||
        got != size) {
      state.SkipWithError("libdeflate");
    }
    libdeflate_free_decompressor(d);
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Data(which).size()));
}

void OursDecompressZlibSteps(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string& member = Member(which);
  for (auto _ : state) {
    prisk::ByteBuffer out = prisk::GzipDecompressBuffer(
        member.data(), static_cast<int32_t>(member.size()), prisk::ByteBuffer(),
        prisk::kGzipOutputLimit, prisk::GzipInflater::kZlibSteps);
    if (out.size() != Data(which).size()) state.SkipWithError("size");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Data(which).size()));
}

// Argument 0: 16 MiB of mixed text and binary; 1: 64 MiB of zeros (the shape of a gzip bomb);
// 2: 64 KiB of mixed data (a typical HTTP body), where the per-call costs show.
BENCHMARK(ZlibCompress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursCompress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(ZlibDecompress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursDecompress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibdeflateDecompress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursDecompressZlibSteps)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
