// Speed of the gzip codec against calling zlib directly with the same settings: raw deflate
// (level -1, method 8, window bits -15, memory level 8, strategy 0) or raw inflate, CRC-32 of
// the data, into one output block of the right size.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "compress/gzip_codec.h"

namespace {

// Text-like data with runs of random bytes: what HTTP bodies and EPL byte sets look like.
std::string MixedData(size_t size) {
  std::mt19937 rng(42);
  static const char* kWords[] = {"<div class=\"item\">", "澄砾", "http://example.com/", "0123",
                                 "{\"key\": [1, 2, 3]}", " ", "\r\n", "GZIP"};
  std::string s;
  while (s.size() < size) {
    if (rng() % 64 == 0) {
      for (int i = 0; i < 200; ++i) s += static_cast<char>(rng());
    } else {
      s += kWords[rng() % 8];
    }
  }
  s.resize(size);
  return s;
}

const std::string& Data(int which) {
  static const std::string mixed = MixedData(16 << 20);
  static const std::string zeros(64 << 20, '\0');
  static const std::string body = MixedData(64 << 10);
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
    z_stream z{};
    deflateInit2(&z, -1, 8, -15, 8, 0);
    size_t bound = deflateBound(&z, static_cast<uLong>(data.size())) + 18;
    std::unique_ptr<uint8_t[]> out(new uint8_t[bound]);
    std::memcpy(out.get(), "\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x0B", 10);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.get() + 10;
    z.avail_out = static_cast<uInt>(bound - 18);
    deflate(&z, Z_FINISH);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), z.total_in);
    std::memcpy(out.get() + 10 + z.total_out, &crc, 4);
    deflateEnd(&z);
    benchmark::DoNotOptimize(out.get());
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
  const size_t size = Data(which).size();
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -15);
    std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.data())) + 10;
    z.avail_in = static_cast<uInt>(member.size() - 10);
    z.next_out = out.get();
    z.avail_out = static_cast<uInt>(size);
    if (inflate(&z, Z_NO_FLUSH) != Z_STREAM_END) state.SkipWithError("inflate");
    uLong crc = crc32(0, out.get(), z.total_out);
    if (std::memcmp(&crc, member.data() + member.size() - 8, 4) != 0) state.SkipWithError("crc");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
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

// Argument 0: 16 MiB of mixed text and binary; 1: 64 MiB of zeros (the shape of a gzip bomb);
// 2: 64 KiB of mixed data (a typical HTTP body), where the per-call costs show.
BENCHMARK(ZlibCompress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursCompress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(ZlibDecompress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OursDecompress)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
