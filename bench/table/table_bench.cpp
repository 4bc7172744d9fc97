// The performance record: every row times a command of the loaded library through its ABI entry
// (arguments in host memory, the result copied into host memory and released by the host)
// beside the anchor that does the same work on the same input in the same run. Rows go to a
// JSON-lines file that bench/table/report.py turns into the table.
//   table_bench [--quick] [--lib PATH] [--part codecs|json|walk|growth|percall|all]
//               [--table NAME] [--reps N] [--ours-only] [--only TEXT] ROWS_FILE
// For profiling (perf record table_bench ...): --ours-only leaves the anchors out, --only runs
// just the compared rows whose workload or anchor holds TEXT, --reps sets the runs per figure.
// On Windows (the DLL under Wine) the codec rows run, with Wine's own code-page conversion, zlib
// and libdeflate as the anchors there.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <libdeflate.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <curl/curl.h>
#include <iconv.h>
#include <isa-l/igzip_lib.h>
#include <malloc.h>
#include <modp_b64.h>
#include <unicode/ucnv.h>

#include <json/json.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include "encoding/url_codec.h"
#include "platform/memory.h"
#include "util/size_format.h"
#endif

#include "harness.h"
#include "plain_loops.h"
#include "zlib_anchor.h"

namespace {

using bench::Arg;
using bench::Library;
using bench::Row;

// The command-line choices that every group of rows reads; main fills them in once before the
// first row.
struct Settings {
  bool quick = false;
  std::string only;  // rows whose workload or anchor holds this text; all when empty
  // Runs behind each median. main always sets it: the --reps value if positive, otherwise 3 with
  // --quick and 5 without.
  int reps = 5;
  std::string table = "main";
  // Picks one of two sizes given in units of 1048576 bytes. The parameter hides the member of the
  // same name, hence this->quick.
  size_t MB(double full, double quick) const {
    return static_cast<size_t>((this->quick ? quick : full) * 1048576.0);
  }
};

std::string SizeName(size_t bytes) {
  // Shows a decimal only when the size isn't a whole number of MB: 104857600 bytes read "100 MB",
  // and their 139810136 Base64 characters read "133.3 MB". Below 1 MB the size is rounded to whole
  // KB.
  if (bytes >= 1048576) return bench::Fixed(bytes / 1048576.0, bytes % 1048576 ? 1 : 0) + " MB";
  return bench::Fixed(bytes / 1024.0, 0) + " KB";
}

// Times the command beside the anchor over `bytes` of work and completes the row with both
// throughputs, the ratio and the memcpy ceiling of the `output` bytes the work writes (the
// input's size when 0).
void Compare(bench::RowSink& sink, const Settings& s, Row row, size_t bytes,
             const std::function<void()>& ours, const std::function<void()>& theirs,
             size_t output = 0) {
  // The filter comes before any timing, so a row left out costs neither its runs nor its ceiling
  // copy. The text may match the workload or the anchor, and the comparison is case-sensitive.
  if (!s.only.empty() && row.workload.find(s.only) == std::string::npos &&
      row.anchor.find(s.only) == std::string::npos) {
    return;
  }
  // Both sides must be repeatable, since each is called once per repetition and the calls
  // alternate.
  bench::Pair t = bench::Interleaved(s.reps, ours, theirs);
  row.table = s.table;
  row.ours = bench::Mbps(static_cast<double>(bytes), t.ours);
  row.theirs = bench::Mbps(static_cast<double>(bytes), t.theirs);
  // Both throughputs are over the same byte count, so the ratio of speeds is the inverse ratio of
  // times: 0.10 s for ours and 0.15 s for the anchor give 1.5. Above 1 means ours is faster.
  row.ratio = t.theirs / t.ours;
  row.ours_value = row.ratio;
  // Measured anew for each row, which adds further copies of the output size to the cost of
  // running it.
  row.ceiling = bench::CeilingFor(output != 0 ? output : bytes, s.reps);
  sink.Add(row);
}

// The command beside a copy of its output's size into a fresh block given the large-page
// advice: the fastest any command returning that block can be. `bytes` is the input's size.
void CompareWithCeiling(bench::RowSink& sink, const Settings& s, const std::string& workload,
                        double target, size_t bytes, size_t output,
                        const std::function<void()>& ours) {
  // Filled before the clock starts, so that the timed copy reads pages already in memory and only
  // the destination is fresh.
  const std::string source(output, 'x');
  Compare(
      sink, s,
      {.workload = workload,
       .anchor = "memcpy of the " + SizeName(output) + " output (ceiling)",
       .target = target,
       .kind = target > 0 ? "ratio" : "report"},
      bytes, ours,
      [&] {
        // Allocated within the timed run, because the command also has to get a new block for each
        // result. The volatile read afterwards keeps the copy from being dropped.
        auto block = bench::FreshBlock(output);
        std::memcpy(block.get(), source.data(), output);
        volatile char sink = block[output / 2];
        (void)sink;
      },
      output);
}

// Base64 text in lines of 76 characters, each ended by CR LF, as MIME writes it.
std::string MimeLines(const std::string& text) {
  std::string lines;
  // Each full line turns 76 characters into 78; the extra 80 bytes cover a short last line.
  lines.reserve(text.size() / 76 * 78 + 80);
  // append stops at the end of the text, so the last line may be short, and it gets its CR LF too:
  // 100 characters become 76 + 2 + 24 + 2 = 104 bytes.
  for (size_t at = 0; at < text.size(); at += 76) lines.append(text, at, 76).append("\r\n");
  return lines;
}

// Whether a group of rows runs: all do unless --only names another group.
bool Runs(const Settings& s, const char* group) {
  // Looks for the group's name inside the --only text, not the other way round: "BASE64解码"
  // contains "BASE64" and so starts that group, where Compare then filters row by row. It spares
  // the other groups their large inputs.
  return s.only.empty() || s.only.find(group) != std::string::npos;
}

// Only reports on stderr. The rows are still timed and written and the exit status doesn't change,
// so a run's messages have to be read along with its table.
void Expect(bool ok, const std::string& what) {
  if (!ok) std::fprintf(stderr, "table_bench: %s: ours and the anchor disagree\n", what.c_str());
}

// ---- codec rows ------------------------------------------------------------------------

struct Codecs {
  Library& lib;
  // Command numbers, looked up by name once here so that no timed call includes a lookup.
  int b64enc, b64dec, urlenc, urldec, a2u, u2a, gz, gunz;
  explicit Codecs(Library& l)
      : lib(l),
        b64enc(l.Command("PriskBASE64Encode")),
        b64dec(l.Command("PriskBASE64Decode")),
        urlenc(l.Command("PriskURLEncode")),
        urldec(l.Command("PriskURLDecode")),
        a2u(l.Command("PriskANSItoUTF8")),
        u2a(l.Command("PriskUTF8toANSI")),
        gz(l.Command("PriskGZipCompress")),
        gunz(l.Command("PriskGZipDecompress")) {}
  // Copies the bytes inside the callback, because the result is released before Call returns. It
  // serves for preparing inputs and checking agreement; the timed runs use Call directly and skip
  // this copy.
  std::string Result(int command, const std::vector<const Arg*>& args) {
    std::string out;
    lib.Call(command, args, [&](const char* p, size_t n) { out.assign(p, n); });
    return out;
  }
};

#ifndef _WIN32
// Whole-process time of a command line (coreutils base64), as the median of `reps` runs.
double ProcessSeconds(int reps, const std::string& command) {
  // The time covers the shell that system starts, the process itself and its file reading, not
  // just the coding.
  return bench::Median(reps, [&] {
    if (std::system(command.c_str()) != 0)
      std::fprintf(stderr, "table_bench: %s failed\n", command.c_str());
  });
}

std::string TempPath(const std::string& name) {
  // The environment variable moves the temporary files elsewhere, for example to a directory kept
  // in memory.
  const char* dir = std::getenv("PRISK_BENCH_TMP");
  return std::string(dir ? dir : "/tmp") + "/" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The stream is a temporary that is flushed and closed at the end of this statement, so a
  // process started next sees the whole file.
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns the number of bytes produced. Opening and closing the converter is part of each call and
// therefore of the timed work.
size_t IconvConvert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  // Twice the input is ample: a two-byte GBK character becomes at most three bytes of UTF-8, and
  // the other direction doesn't grow.
  auto out = bench::FreshBlock(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.get();
  size_t dstLeft = in.size() * 2 + 16;
  iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // iconv counts dstLeft down as it writes, so capacity minus remainder is the output: for 100
  // bytes in, a capacity of 216 with 66 left means 150 written.
  return in.size() * 2 + 16 - dstLeft;
}

// The ICU counterpart of IconvConvert, with the same output room. ucnv_convert opens both
// converters by name on every call, so here too the set-up is timed.
size_t IcuConvert(const char* to, const char* from, const std::string& in) {
  auto out = bench::FreshBlock(in.size() * 2 + 16);
  UErrorCode err = U_ZERO_ERROR;
  // ICU takes 32-bit lengths, so twice the input plus 16 must stay below 2 GB; the 50 MB input
  // here is well within that.
  int32_t n = ucnv_convert(to, from, out.get(), static_cast<int32_t>(in.size() * 2 + 16), in.data(),
                           static_cast<int32_t>(in.size()), &err);
  // An ICU error, a full output buffer included, is returned as a length of 0.
  return U_SUCCESS(err) ? static_cast<size_t>(n) : 0;
}
#endif

// Runs the codec groups one after another. Each makes its input, gets the encoded form from our
// own command, checks that the sides agree and only then times them, so the anchors decode exactly
// the bytes our decoder gets.
void CodecRows(Library& lib, bench::RowSink& sink, const Settings& s) {
  Codecs c(lib);
  eplhost::Host& host = lib.Host();
  // One omitted argument, shared by all calls that leave optional parameters out; it is only read.
  const Arg omit = Arg::Omit();

  if (Runs(s, "GZIP")) {
    const size_t n = s.MB(100, 10);
    const std::string data = bench::MixedData(n);
    Arg in = Arg::Bytes(host, data);
    // Our own compressed output, which feeds our decompressor and every anchor below, so that all
    // of them inflate the same stream.
    const std::string member = c.Result(c.gz, {&in});
    size_t zsize = 0;
    // A target of 0.95 lets the command take up to 1 / 0.95, about 1.05 times the anchor's time.
    Compare(
        sink, s,
        {.workload = "澄砾GZIP压缩, " + SizeName(n) + " mixed text",
         .anchor = "zlib deflate -1 raw + crc32",
         .target = 0.95},
        n, [&] { lib.Call(c.gz, {&in}); }, [&] { bench::ZlibGzip(data, zsize); });
    Arg packed = Arg::Bytes(host, member);
    Expect(c.Result(c.gunz, {&packed}) == data, "gzip round trip");
    // Decoding with an independent library shows that the stream is valid gzip and not merely
    // readable by its own writer. Only the length is compared.
    Expect(bench::ZlibGunzip(member) == n, "zlib reads our gzip");
    // The anchors write into a block of the stated length and one byte more, advised as the
    // library advises the host block it inflates into (8 MB and more); the plain-memory
    // libdeflate row is there to be read beside it.
    const size_t room = bench::GzipSize(member) + 1;
    // Makes a new block for every run, so page faults on fresh memory are part of each anchor's
    // time. Blocks below the large-block threshold get no advice even when it is asked for.
    auto anchorBlock = [room](bool advised) {
      std::unique_ptr<uint8_t[]> out(new uint8_t[room]);
#ifndef _WIN32
      if (advised && room >= prisk::platform::kLargeBlockSize) {
        prisk::platform::AdviseLargeBlock(out.get(), room);
      }
#else
      (void)advised;
#endif
      return out;
    };
    Compare(
        sink, s,
        {.workload = "澄砾GZIP解压 of the same",
         .anchor = "zlib inflate raw + crc32",
         .target = 2},
        n, [&] { lib.Call(c.gunz, {&packed}); },
        [&] { bench::ZlibGunzipInto(member, anchorBlock(true).get(), room); });
    // On the DLL this is the library's own MinGW build of libdeflate, the same code it inflates
    // with, so the row shows what a 32-bit build of that decoder gives.
    auto libdeflateGunzip = [&](bool advised) {
      // The decompressor is created and freed inside the run, which makes each run self-contained
      // like a call of the command.
      libdeflate_decompressor* d = libdeflate_alloc_decompressor();
      std::unique_ptr<uint8_t[]> out = anchorBlock(advised);
      size_t got = 0;
      libdeflate_gzip_decompress(d, member.data(), member.size(), out.get(), room, &got);
      libdeflate_free_decompressor(d);
    };
    Compare(
        sink, s,
        {.workload = "澄砾GZIP解压 of the same",
         .anchor = "libdeflate gzip_decompress",
         .target = 0.95},
        n, [&] { lib.Call(c.gunz, {&packed}); }, [&] { libdeflateGunzip(true); });
#ifndef _WIN32
    Compare(
        sink, s,
        {.workload = "澄砾GZIP解压 of the same",
         .anchor = "libdeflate gzip_decompress, plain memory",
         .kind = "report"},
        n, [&] { lib.Call(c.gunz, {&packed}); }, [&] { libdeflateGunzip(false); });
    // ISA-L's igzip, the fastest inflater packaged for Debian, is read beside the libdeflate
    // target: the same member into the same advised block, its gzip header and trailer checked.
    auto igzipGunzip = [&] {
      std::unique_ptr<uint8_t[]> out = anchorBlock(true);
      inflate_state st;
      isal_inflate_init(&st);
      st.crc_flag = ISAL_GZIP;
      // The field isn't const-qualified, hence the cast; inflating only reads the member.
      st.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(member.data()));
      st.avail_in = static_cast<uint32_t>(member.size());
      st.next_out = out.get();
      st.avail_out = static_cast<uint32_t>(room);
      // Gives the number of bytes written, or 0 unless the whole member was decoded, so the one
      // check below catches both a failure and a wrong length.
      return isal_inflate(&st) == ISAL_DECOMP_OK ? room - st.avail_out : 0;
    };
    Expect(igzipGunzip() == n, "igzip reads our gzip");
    Compare(
        sink, s,
        {.workload = "澄砾GZIP解压 of the same",
         .anchor = "ISA-L igzip isal_inflate",
         .kind = "report"},
        n, [&] { lib.Call(c.gunz, {&packed}); }, [&] { igzipGunzip(); });
#endif
  }

  if (Runs(s, "BASE64")) {
    const size_t n = s.MB(100, 10);
    const std::string data = bench::RandomBytes(n, 42);
    Arg in = Arg::Bytes(host, data);
    // The encoder's result is the input of every decoder in this group. 100 MB of bytes make 133.3
    // MB of text.
    const std::string text = c.Result(c.b64enc, {&in});
    Arg encoded = Arg::Text(host, text);
    Expect(c.Result(c.b64dec, {&encoded}) == data, "base64 round trip");
    const std::string enc = "澄砾BASE64编码, " + SizeName(n),
                      dec = "澄砾BASE64解码, " + SizeName(n);
    auto encode = [&] { lib.Call(c.b64enc, {&in}); };
    auto decode = [&] { lib.Call(c.b64dec, {&encoded}); };
    // Compares lengths only. This run also builds the loops' static table, which would otherwise
    // be charged to the first timed decoding.
    Expect(bench::PlainBase64Encode(data) == text.size() && bench::PlainBase64Decode(text) == n,
           "base64 plain loops");
    CompareWithCeiling(sink, s, enc, 0.85, n, text.size(), encode);
    // Decoding counts the characters read, not the bytes produced, so its MB/s are over the text's
    // size while the ceiling is a copy of the n decoded bytes.
    CompareWithCeiling(sink, s, dec, 0.85, text.size(), n, decode);
    // What the two ceilings leave out: an EPL text carries no length, so the decoder measures
    // its text argument before it can size the host block, and the host measures a text
    // result. The decoder given the same characters as a byte set (length stated), and the
    // copies with those measurements added, are reports beside the targets above.
    {
      // Kept in an inner scope so that this extra copy of the whole text in host memory is
      // released before the rows that follow.
      Arg textBytes = Arg::Bytes(host, text);
      Expect(c.Result(c.b64dec, {&textBytes}) == data, "base64 decode of a byte set");
      // A target of 0 turns the row into a report.
      CompareWithCeiling(sink, s, dec + ", the text as a byte set", 0, text.size(), n,
                         [&] { lib.Call(c.b64dec, {&textBytes}); });
    }
    Compare(
        sink, s,
        {.workload = enc,
         .anchor = "memcpy of the " + SizeName(text.size()) + " output, then its strlen",
         .kind = "report"},
        n, encode,
        [&] {
          auto block = bench::FreshBlock(text.size() + 1);
          // The extra byte copied is the text's NUL, which the strlen below needs in order to stop
          // inside the block.
          std::memcpy(block.get(), text.c_str(), text.size() + 1);
          volatile size_t length = std::strlen(block.get());
          (void)length;
        },
        text.size());
    Compare(
        sink, s,
        {.workload = dec,
         .anchor = "strlen of the " + SizeName(text.size()) + " text, then memcpy of the output",
         .kind = "report"},
        text.size(), decode,
        [&] {
          // Measures the very copy in host memory that the decoder reads, so both sides scan the
          // same bytes.
          volatile size_t length = std::strlen(encoded.Record().text);
          (void)length;
          auto block = bench::FreshBlock(n);
          std::memcpy(block.get(), data.data(), n);
          volatile char last = block[n / 2];
          (void)last;
        },
        n);
    Compare(
        sink, s, {.workload = enc, .anchor = "plain scalar loop (floor)", .kind = "report"}, n,
        encode, [&] { bench::PlainBase64Encode(data); }, text.size());
    Compare(
        sink, s, {.workload = dec, .anchor = "plain scalar loop (floor)", .kind = "report"},
        text.size(), decode, [&] { bench::PlainBase64Decode(text); }, n);
    // The MIME form: 76-character lines ended by CR LF, beside the clean text's decoding.
    const std::string mime = MimeLines(text);
    // The line breaks make this argument about 2.6 % longer than the clean text, 78 bytes for
    // every 76.
    Arg mimeArg = Arg::Text(host, mime);
    Expect(c.Result(c.b64dec, {&mimeArg}) == data, "base64 decode of 76-column lines");
    // The anchor is our own decoder on the clean text. Both sides are credited with the clean
    // text's size, so the ratio is purely one of times, and 0.6 allows 1 / 0.6, about 1.67 times
    // the clean text's time.
    Compare(
        sink, s,
        {.workload = "澄砾BASE64解码, 76-column CR LF lines",
         .anchor = "ours on the same bytes without line breaks",
         .target = 0.6},
        text.size(), [&] { lib.Call(c.b64dec, {&mimeArg}); }, decode, n);
#ifndef _WIN32
    {
      // A full comparison made once, outside the timing; the scope frees its large buffer before
      // the row is run.
      std::unique_ptr<char[]> out(new char[modp_b64_encode_len(n)]);
      size_t m = modp_b64_encode(out.get(), data.data(), n);
      Expect(text == std::string(out.get(), m), "base64 encode");
    }
    // Its output goes into a block given the same advice as ours.
    Compare(
        sink, s, {.workload = enc, .anchor = "libmodpbase64", .target = 1.5}, n, encode,
        [&] {
          // The length function gives an upper bound that includes the terminator, so the block is
          // slightly larger than the text written.
          auto out = bench::FreshBlock(modp_b64_encode_len(n));
          modp_b64_encode(out.get(), data.data(), n);
        },
        text.size());
    Compare(
        sink, s, {.workload = dec, .anchor = "libmodpbase64", .target = 1.5}, text.size(), decode,
        [&] {
          auto out = bench::FreshBlock(modp_b64_decode_len(text.size()));
          modp_b64_decode(out.get(), text.data(), text.size());
        },
        n);
    // coreutils runs as its own process, as a shell script would use it.
    if (!s.only.empty()) return;
    // These rows don't go through Compare and its filter, so they run only without --only. The
    // files are written before the clock starts.
    const std::string raw = TempPath("prisk-b64.bin"), b64 = TempPath("prisk-b64.txt");
    WriteFile(raw, data);
    WriteFile(b64, text);
    // The first pass encodes and the second decodes; within the loop the counter hides the lambda
    // of the same name.
    for (int decode = 0; decode < 2; ++decode) {
      double ours = bench::Median(
          s.reps, [&] { lib.Call(decode ? c.b64dec : c.b64enc, {decode ? &encoded : &in}); });
      // The output is discarded, so the process is timed without the cost of storing its result.
      // -w0 turns line wrapping off to match our unbroken text.
      double theirs = ProcessSeconds(s.reps, decode ? "base64 -d " + b64 + " >/dev/null"
                                                    : "base64 -w0 " + raw + " >/dev/null");
      Row row{
          .table = s.table,
          .workload = std::string(decode ? "澄砾BASE64解码, " : "澄砾BASE64编码, ") + SizeName(n),
          .anchor = decode ? "coreutils base64 -d" : "coreutils base64 -w0",
          .kind = "report"};
      // Both directions are counted over the n raw bytes here, unlike the decoding rows above,
      // which count text characters. The MB/s therefore can't be compared across those rows,
      // though the ratios can.
      row.ours = bench::Mbps(n, ours);
      row.theirs = bench::Mbps(n, theirs);
      row.ratio = row.ours_value = theirs / ours;
      sink.Add(row);
    }
    std::remove(raw.c_str());
    std::remove(b64.c_str());
#endif
  }

  // URL coding: mixed web-form text, Chinese text, long words with few escapes.
  if (Runs(s, "URL")) {
    const size_t n = s.MB(50, 5);
    struct Input {
      const char* name;
      std::string text;
    };
    std::vector<Input> inputs;
    inputs.push_back({"mixed", bench::UrlPlainText(n)});
    inputs.push_back({"Chinese", bench::GbkText(n)});
    inputs.push_back({"few escapes", bench::FewEscapesText(n)});
    for (const Input& input : inputs) {
      Arg plain = Arg::Text(host, input.text);
      // The escaped text comes from our encoder and is decoded by all sides below.
      const std::string escaped = c.Result(c.urlenc, {&plain, &omit, &omit});
      Arg escapedArg = Arg::Text(host, escaped);
      Expect(c.Result(c.urldec, {&escapedArg, &omit}) == input.text,
             std::string("url round trip ") + input.name);
      const std::string encName = std::string("澄砾URL编码, ") + SizeName(n) + " " + input.name;
      const std::string decName = std::string("澄砾URL解码 of the same, ") + input.name;
      auto encode = [&] { lib.Call(c.urlenc, {&plain, &omit, &omit}); };
      auto decode = [&] { lib.Call(c.urldec, {&escapedArg, &omit}); };
      // One untimed run of each loop, compared by length. Equal lengths mean that both sides
      // escape the same number of bytes.
      Expect(bench::PlainUrlEncode(input.text) == escaped.size() &&
                 bench::PlainUrlDecode(escaped) == input.text.size(),
             std::string("url one-pass loop ") + input.name);
      // The target of 1.3 asks the command to be 30 % faster than the loop, that is, to finish in
      // about 77 % of its time.
      Compare(
          sink, s, {.workload = encName, .anchor = "one-pass table loop", .target = 1.3},
          input.text.size(), encode, [&] { bench::PlainUrlEncode(input.text); }, escaped.size());
      Compare(
          sink, s, {.workload = decName, .anchor = "one-pass table loop", .target = 1.3},
          escaped.size(), decode, [&] { bench::PlainUrlDecode(escaped); }, input.text.size());
      // The harness measures our text result with the C library's strlen, a byte loop under
      // Wine that takes about as long as writing the output: the same loops with their outputs
      // measured the same way, as reports beside the targets.
      Compare(
          sink, s,
          {.workload = encName, .anchor = "one-pass table loop, then strlen of its output",
           .kind = "report"},
          input.text.size(), encode, [&] { bench::PlainUrlEncode(input.text, true); },
          escaped.size());
      Compare(
          sink, s,
          {.workload = decName, .anchor = "one-pass table loop, then strlen of its output",
           .kind = "report"},
          escaped.size(), decode, [&] { bench::PlainUrlDecode(escaped, true); },
          input.text.size());
#ifndef _WIN32
      // curl_easy_escape refuses outputs of 24 MB and more: it gets 1 MB pieces, appended into
      // one text as our single call returns one. curl allocates its results itself, in memory
      // without the large-page advice, so these rows are only reported.
      CURL* curl = curl_easy_init();
      // No output size is passed, so the ceiling of this row is a copy of the input's size, while
      // the loop rows above use the escaped size.
      Compare(
          sink, s,
          {.workload = std::string("澄砾URL编码, ") + SizeName(n) + " " + input.name,
           .anchor = "curl_easy_escape (1 MB pieces)",
           .kind = "report"},
          input.text.size(),
          [&] {
            lib.Call(c.urlenc, {&plain, &omit, &omit});
          },
          [&] {
            std::string out;
            // Reserved to the full result, so that appending the pieces never has to reallocate
            // and copy.
            out.reserve(escaped.size());
            for (size_t at = 0; at < input.text.size(); at += 1 << 20) {
              // A cut may fall between the two bytes of a GBK character. That doesn't change the
              // joined text, since escaping works byte by byte.
              size_t len = std::min<size_t>(1 << 20, input.text.size() - at);
              char* e = curl_easy_escape(curl, input.text.data() + at, static_cast<int>(len));
              // Appends up to the NUL that ends curl's string; an escaped text contains no NUL of
              // its own.
              out += e;
              curl_free(e);
            }
          });
      // Counted over the decoded size, where the loop rows for the same command count the escaped
      // text, so our MB/s differ between them for equal times. The ratio isn't affected.
      Compare(
          sink, s,
          {.workload = std::string("澄砾URL解码 of the same, ") + input.name,
           .anchor = "curl_easy_unescape",
           .kind = "report"},
          input.text.size(),
          [&] {
            lib.Call(c.urldec, {&escapedArg, &omit});
          },
          [&] {
            int got = 0;
            char* out =
                curl_easy_unescape(curl, escaped.data(), static_cast<int>(escaped.size()), &got);
            // The result belongs to curl's allocator and has to go back through curl_free.
            curl_free(out);
          });
      curl_easy_cleanup(curl);
#endif
    }
  }

  if (Runs(s, "ANSI")) {
    const size_t n = s.MB(50, 5);
    const std::string gbk = bench::GbkText(n);
    Arg ansi = Arg::Text(host, gbk);
    const std::string utf8 = c.Result(c.a2u, {&ansi});
    // The UTF-8 form is passed as a byte set with a stated length, while the GBK form goes in as a
    // NUL-terminated text.
    Arg utf8Arg = Arg::Bytes(host, utf8);
    Expect(c.Result(c.u2a, {&utf8Arg}) == gbk, "code page round trip");
#ifdef _WIN32
    // The DLL's conversions are these very calls, once each into the host's block, so the
    // rows are reported beside them rather than held to a target.
    auto viaWide = [](UINT from, UINT to, const std::string& in) {
      // Each conversion is called twice, first without a buffer to learn the size and then to
      // write. The lengths are explicit, so no terminator is counted or written.
      int wide = MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()), nullptr, 0);
      std::unique_ptr<wchar_t[]> w(new wchar_t[wide]);
      MultiByteToWideChar(from, 0, in.data(), static_cast<int>(in.size()), w.get(), wide);
      int bytes = WideCharToMultiByte(to, 0, w.get(), wide, nullptr, 0, nullptr, nullptr);
      std::unique_ptr<char[]> out(new char[bytes]);
      WideCharToMultiByte(to, 0, w.get(), wide, out.get(), bytes, nullptr, nullptr);
      // Building the returned string adds one more copy of the output to this anchor's time.
      return std::string(out.get(), bytes);
    };
    Expect(viaWide(936, CP_UTF8, gbk) == utf8, "ANSI to UTF-8");
    Compare(
        sink, s,
        {.workload = "澄砾ANSI转UTF8, " + SizeName(n) + " Chinese",
         .anchor = "MultiByteToWideChar + WideCharToMultiByte",
         .kind = "report"},
        n, [&] { lib.Call(c.a2u, {&ansi}); }, [&] { viaWide(936, CP_UTF8, gbk); });
    Compare(
        sink, s,
        {.workload = "澄砾UTF8转ANSI of the same",
         .anchor = "MultiByteToWideChar + WideCharToMultiByte",
         .kind = "report"},
        n, [&] { lib.Call(c.u2a, {&utf8Arg}); }, [&] { viaWide(CP_UTF8, 936, utf8); });
#else
    // Compares the converted length only; a converter that stopped early would come out short.
    Expect(IconvConvert("UTF-8", "CP936", gbk) == utf8.size(), "iconv ANSI to UTF-8");
    // Also makes the plain loops build their 64K-entry tables now, outside the timed runs.
    Expect(bench::PlainGbkToUtf8(gbk) == utf8.size() && bench::PlainUtf8ToGbk(utf8) == gbk.size(),
           "code page plain loops");
    Compare(
        sink, s,
        {.workload = "澄砾ANSI转UTF8, " + SizeName(n) + " Chinese",
         .anchor = "plain 64K-entry table loop",
         .target = 1.5},
        n, [&] { lib.Call(c.a2u, {&ansi}); }, [&] { bench::PlainGbkToUtf8(gbk); }, utf8.size());
    // Counted over the UTF-8 bytes read, whereas the library rows below count this direction over
    // the n bytes of GBK.
    Compare(
        sink, s,
        {.workload = "澄砾UTF8转ANSI of the same",
         .anchor = "plain 64K-entry table loop",
         .target = 1.27},
        utf8.size(), [&] { lib.Call(c.u2a, {&utf8Arg}); }, [&] { bench::PlainUtf8ToGbk(utf8); }, n);
    // The faster of iconv and ICU in each direction is the anchor.
    double iconvTo =
        bench::oursOnly ? 1 : bench::Median(s.reps, [&] { IconvConvert("UTF-8", "CP936", gbk); });
    // With --ours-only all four preliminary times are set to 1, so that neither library runs.
    double icuTo = bench::oursOnly
                       ? 1
                       : bench::Median(s.reps, [&] { IcuConvert("UTF-8", "windows-936", gbk); });
    double iconvFrom =
        bench::oursOnly ? 1 : bench::Median(s.reps, [&] { IconvConvert("CP936", "UTF-8", utf8); });
    double icuFrom = bench::oursOnly
                         ? 1
                         : bench::Median(s.reps, [&] { IcuConvert("windows-936", "UTF-8", utf8); });
    // Strictly less, so a tie goes to iconv, and so does --ours-only, where all the times are
    // equal.
    bool icuFirstTo = icuTo < iconvTo, icuFirstFrom = icuFrom < iconvFrom;
    Compare(
        sink, s,
        {.workload = "澄砾ANSI转UTF8, " + SizeName(n) + " Chinese",
         .anchor = icuFirstTo ? "ICU windows-936 (faster than iconv)"
                              : "glibc iconv CP936 (faster than ICU)",
         .target = 1.5},
        n, [&] { lib.Call(c.a2u, {&ansi}); },
        [&] {
          // The winner is run again by Compare, so the figure in the row comes from runs
          // interleaved with ours and not from the medians that chose it.
          icuFirstTo ? IcuConvert("UTF-8", "windows-936", gbk)
                     : IconvConvert("UTF-8", "CP936", gbk);
        });
    Compare(
        sink, s,
        {.workload = "澄砾UTF8转ANSI of the same",
         .anchor = icuFirstFrom ? "ICU windows-936 (faster than iconv)"
                                : "glibc iconv CP936 (faster than ICU)",
         .target = 1.5},
        n, [&] { lib.Call(c.u2a, {&utf8Arg}); },
        [&] {
          icuFirstFrom ? IcuConvert("windows-936", "UTF-8", utf8)
                       : IconvConvert("CP936", "UTF-8", utf8);
        });
#endif
  }

  // The ceiling itself.
  if (Runs(s, "memcpy")) {
    const size_t n = s.MB(100, 10);
    const std::string data = bench::RandomBytes(n, 7);
    // Two rows over the same data: first plain fresh memory, then with the large-page advice. Read
    // together they show what the advice is worth on the machine.
    for (bool largePages : {false, true}) {
      double t = bench::FreshCopySeconds(data, s.reps, largePages);
      Row row{.table = s.table,
              .workload = "memcpy of " + SizeName(n) + " into fresh memory" +
                          (largePages ? ", large pages advised" : ""),
              .anchor = "memory bandwidth",
              .kind = "report"};
      row.ours = bench::Mbps(n, t);
      // There is no second side here, so the column is left blank and the ratio is fixed at 1.
      row.theirs = "—";
      row.ratio = 1;
      sink.Add(row);
    }
  }
}

#ifndef _WIN32
// ---- growth: time per byte of every codec at three sizes -------------------------------

void GrowthRows(Library& lib, bench::RowSink& sink, const Settings& s) {
  Codecs c(lib);
  eplhost::Host& host = lib.Host();
  const Arg omit = Arg::Omit();
  // Steps of 4 with --quick and of 10 without. The row text and the ratio below use exactly three
  // sizes, smallest first.
  const std::vector<size_t> sizes = s.quick ? std::vector<size_t>{1 << 20, 4 << 20, 16 << 20}
                                            : std::vector<size_t>{1 << 20, 10 << 20, 100 << 20};
  // One line of the table below. A run goes from input(n) through prepare to arg, and the argument
  // made there is handed to the command.
  struct Codec {
    const char* name;
    std::function<std::string(size_t)> input;
    std::function<std::string(const std::string&)> prepare;  // the command's input from the bytes
    std::function<Arg(const std::string&)> arg;
    int command;
    int args;  // how many omitted arguments follow
  };
  auto text = [&](const std::string& b) { return Arg::Text(host, b); };
  auto bytes = [&](const std::string& b) { return Arg::Bytes(host, b); };
  auto same = [](const std::string& b) { return b; };
  // Makes a decoder's input by running the matching encoder over the generated bytes. The same two
  // omitted arguments are passed whichever command is given.
  auto through = [&](int command, bool asText) {
    // The command and the flag are captured by value because they are parameters of the outer
    // lambda and are gone once it returns; the rest lives as long as this function.
    return [&, command, asText](const std::string& b) {
      Arg a = asText ? Arg::Text(host, b) : Arg::Bytes(host, b);
      return c.Result(command, {&a, &omit, &omit});
    };
  };
  std::vector<Codec> codecs = {
      {"澄砾BASE64编码", [](size_t n) { return bench::RandomBytes(n, 42); }, same, bytes, c.b64enc,
       0},
      {"澄砾BASE64解码", [](size_t n) { return bench::RandomBytes(n, 42); },
       through(c.b64enc, false), text, c.b64dec, 0},
      {"澄砾URL编码 (mixed)", bench::UrlPlainText, same, text, c.urlenc, 2},
      {"澄砾URL解码 (mixed)", bench::UrlPlainText, through(c.urlenc, true), text, c.urldec, 1},
      {"澄砾ANSI转UTF8", bench::GbkText, same, text, c.a2u, 0},
      {"澄砾UTF8转ANSI", bench::GbkText, through(c.a2u, true), bytes, c.u2a, 0},
      {"澄砾GZIP压缩", bench::MixedData, same, bytes, c.gz, 0},
      {"澄砾GZIP解压", bench::MixedData, through(c.gz, false), bytes, c.gunz, 0},
  };
  for (const Codec& codec : codecs) {
    std::vector<double> perByte;
    for (size_t n : sizes) {
      // Generating, encoding and copying into host memory all happen here, before the clock
      // starts.
      Arg a = codec.arg(codec.prepare(codec.input(n)));
      std::vector<const Arg*> args = {&a};
      // Pads the list with as many omitted arguments as the table states; the pointers all refer
      // to the one shared object.
      for (int i = 0; i < codec.args; ++i) args.push_back(&omit);
      double t = bench::Median(s.reps, [&] { lib.Call(codec.command, args); });
      // Divided by the generated size, for decoders as well, so their figure is per original byte
      // and not per byte of the encoded argument. 0.05 s for 100 MB is about 0.477 ns.
      perByte.push_back(t * 1e9 / static_cast<double>(n));
    }
    Row row{.table = "growth",
            .workload = std::string(codec.name) + " at " + SizeName(sizes[0]) + " / " +
                        SizeName(sizes[1]) + " / " + SizeName(sizes[2]),
            .anchor = "time per input byte",
            .kind = "report"};
    row.ours = bench::Fixed(perByte[0], 3) + " / " + bench::Fixed(perByte[1], 3) + " / " +
               bench::Fixed(perByte[2], 3) + " ns/B";
    // Close to 1 means that time grows in step with size. 0.50 ns/B at the smallest size and 0.60
    // at the largest give 1.2. Here a higher ratio is worse, unlike in the compared rows.
    row.ratio = row.ours_value = perByte[2] / perByte[0];
    row.theirs = "largest size / smallest: " + bench::Fixed(row.ratio, 2);
    sink.Add(row);
  }
}

// ---- JSON --------------------------------------------------------------------------------

size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  // Large blocks are mapped directly and are missing from uordblks, so hblkhd has to be added to
  // see the whole use.
  return m.uordblks + m.hblkhd;
}

// The JSON commands' numbers, with helpers that create and free named class variables in the host.
// Every New needs a Drop under the same name.
struct Json {
  Library& lib;
  int parse, compact, styled, setProperty, getInt, names;
  explicit Json(Library& l)
      : lib(l),
        parse(l.Command("Parse")),
        compact(l.Command("ToString")),
        styled(l.Command("ToFormatString")),
        setProperty(l.Command("SetProperty")),
        getInt(l.Command("GetIntProperty")),
        names(l.Command("GetPropertyNames")) {}
  // A new variable of the class; freed with Drop.
  void** New(const std::string& name) {
    // Creates the variable first and then fetches the address of its block, which is what
    // Arg::Object takes as the object argument.
    lib.Variables().New(name);
    return lib.Variables().Block(name);
  }
  void Drop(const std::string& name) { lib.Variables().Free(name); }
};

// For each document it times parsing, then writing, and last measures the heap. The long-lived
// variable "doc" is filled only when the writing or memory part will run, since parsing alone uses
// fresh variables.
void JsonRows(Library& lib, bench::RowSink& sink, const Settings& s) {
  Json j(lib);
  eplhost::Host& host = lib.Host();
  const Arg omit = Arg::Omit();
  const size_t n = s.MB(20, 4);
  struct Doc {
    const char* name;
    std::string text;
  };
  const Doc docs[] = {{"number-heavy", bench::NumberHeavyJson(n)},
                      {"object-heavy", bench::ObjectHeavyJson(n)}};
  for (const Doc& doc : docs) {
    const std::string label = SizeName(n) + " " + doc.name;
    Arg text = Arg::Text(host, doc.text);
    // Created empty here; the parse that fills it comes after the parsing rows, so its tree isn't
    // on the heap while they run.
    Arg self = Arg::Object(j.New("doc"));
    // Parses the shared text into the given object and reports any result other than 1; the
    // benchmark goes on either way.
    auto parseInto = [&](Arg& target) {
      if (lib.Call(j.parse, {&target, &text, &omit}) != 1)
        std::fprintf(stderr, "table_bench: parse failed\n");
    };
    // A variable of its own for each run, released at the end as the anchors release their
    // documents: no parsed tree stays on the heap while the anchor runs.
    auto ours = [&] {
      Arg fresh = Arg::Object(j.New("parsed"));
      parseInto(fresh);
      j.Drop("parsed");
    };
    // Our reader rounds every real correctly: RapidJSON's full-precision reading is the fair
    // anchor; its default (faster, not always correctly rounded) is there to be read beside it.
    Compare(sink, s,
            {.workload = "解析, " + label,
             .anchor = "RapidJSON Parse<kParseFullPrecisionFlag>",
             .target = 1.2},
            doc.text.size(), ours, [&] {
              // The document is built and destroyed inside the run, so freeing the tree is timed
              // on this side just as Drop is on ours.
              rapidjson::Document d;
              d.Parse<rapidjson::kParseFullPrecisionFlag>(doc.text.c_str(), doc.text.size());
            });
    Compare(sink, s,
            {.workload = "解析, " + label, .anchor = "RapidJSON Document::Parse", .kind = "report"},
            doc.text.size(), ours, [&] {
              rapidjson::Document d;
              d.Parse(doc.text.c_str(), doc.text.size());
            });
    Compare(sink, s,
            {.workload = "解析, " + label, .anchor = "jsoncpp Reader::parse", .kind = "report"},
            doc.text.size(), ours, [&] {
              ::Json::Value root;
              ::Json::Reader reader;
              reader.parse(doc.text, root);
            });
    // simdjson reads past the end of its input and needs padding there. The padded copy is made
    // once, outside the timing, so the row doesn't charge simdjson for it.
    simdjson::padded_string padded(doc.text);
    Compare(sink, s,
            {.workload = "解析, " + label, .anchor = "simdjson dom::parser", .kind = "report"},
            doc.text.size(), ours, [&] {
              // A new parser for each run, so its buffers are allocated within the timing. The
              // element only refers into the parser, which must outlive it.
              simdjson::dom::parser parser;
              simdjson::dom::element e;
              if (parser.parse(padded).get(e))
                std::fprintf(stderr, "table_bench: simdjson failed\n");
            });

    // Text forms of the parsed value.
    const bool forms = s.only.empty() || s.only.find("文本") != std::string::npos ||
                       s.only.find("Writer") != std::string::npos;
    // Together with the test above this decides whether to parse the document three more times.
    // The tests look for fixed words in the --only text: 文本 or Writer for the text forms, memory
    // for the heap rows.
    const bool memory = s.only.empty() || s.only.find("memory") != std::string::npos;
    if (!forms && !memory) {
      // The variable has to be freed on this path too, because the next document creates it again
      // under the same name.
      j.Drop("doc");
      continue;
    }
    parseInto(self);
    // The anchors' trees are built once and then only read by the writers, as our "doc" is.
    rapidjson::Document d;
    d.Parse(doc.text.c_str(), doc.text.size());
    ::Json::Value root;
    ::Json::Reader().parse(doc.text, root);
    // The compact form comes first and the formatted one second; with only the memory rows wanted,
    // the loop body never runs.
    for (int pretty = 0; pretty < 2 && forms; ++pretty) {
      const int command = pretty ? j.styled : j.compact;
      const char* name = pretty ? "到格式化文本, " : "到文本, ";
      auto ourWrite = [&] { lib.Call(command, {&self}); };
      // The throughput is over the length of the source document and not of the text written, so
      // the compact and the formatted rows share one scale.
      Compare(sink, s,
              {.workload = name + label,
               .anchor = pretty ? "RapidJSON PrettyWriter" : "RapidJSON Writer",
               .target = 1.5},
              doc.text.size(), ourWrite, [&] {
                // A new buffer for each run, so that growing it is timed, as our command also has
                // to produce a new result each time.
                rapidjson::StringBuffer buffer;
                if (pretty) {
                  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
                  d.Accept(w);
                } else {
                  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
                  d.Accept(w);
                }
              });
      Compare(sink, s,
              {.workload = name + label,
               .anchor = pretty ? "jsoncpp StyledWriter" : "jsoncpp FastWriter",
               .kind = "report"},
              doc.text.size(), ourWrite, [&] {
                // The chosen writer is made inside the run and returns its text as a string that
                // is freed before the clock stops.
                std::string out =
                    pretty ? ::Json::StyledWriter().write(root) : ::Json::FastWriter().write(root);
              });
    }
    // Freed before the heap is measured; the memory part parses into a variable of its own.
    j.Drop("doc");

    if (!memory) continue;
    // Memory of the parsed value while it lives, as a multiple of the document.
    size_t before = HeapInUse();
    Arg fresh = Arg::Object(j.New("mem"));
    lib.Call(j.parse, {&fresh, &text, &omit});
    // Bytes of heap per byte of document: 80 MB held for a 20 MB text gives 4.
    const double oursX = static_cast<double>(HeapInUse() - before) / doc.text.size();
    j.Drop("mem");
    // Each anchor is parsed in its own scope, so its tree is gone before the next reading is
    // taken.
    double rapidX, cppX;
    {
      before = HeapInUse();
      rapidjson::Document m;
      m.Parse(doc.text.c_str(), doc.text.size());
      // Read while the document is still alive, so allocator space it holds but doesn't use counts
      // as well.
      rapidX = static_cast<double>(HeapInUse() - before) / doc.text.size();
    }
    {
      before = HeapInUse();
      ::Json::Value m;
      ::Json::Reader().parse(doc.text, m);
      cppX = static_cast<double>(HeapInUse() - before) / doc.text.size();
    }
    // Beside RapidJSON the target is its own use (ratio ≥ 1); beside jsoncpp a bound of 2 ×.
    for (int other = 0; other < 2; ++other) {
      Row row{.table = s.table,
              .workload = "JSON value memory, " + label,
              .anchor = other ? "jsoncpp" : "RapidJSON",
              .target = other ? 2.0 : 1.0,
              .kind = other ? "max" : "ratio"};
      double theirs = other ? cppX : rapidX;
      row.ours = bench::Fixed(oursX, 2) + " × input";
      row.theirs = bench::Fixed(theirs, 2) + " × input";
      // Inverted against the other figures so that higher is still better: 6 × for the anchor and
      // 3 × for ours give 2.
      row.ratio = theirs / oursX;
      // For the "max" row this is the figure held against the bound, our own multiple and not the
      // ratio.
      row.ours_value = oursX;
      row.memory = bench::Fixed(oursX * doc.text.size() / 1048576.0, 0) + " MB";
      sink.Add(row);
    }
  }
}

// Member lookup and 加成员 (置属性 of a new name) per member, and 取属性名 per member, as the
// object grows.
void JsonGrowthRows(Library& lib, bench::RowSink& sink, const Settings& s) {
  Json j(lib);
  eplhost::Host& host = lib.Host();
  const Arg omit = Arg::Omit();
  // Gives scattered but distinct names. The modulus is prime and doesn't divide the multiplier, so
  // no two indexes below it collide, and with a 64-bit size_t the product doesn't overflow at
  // these counts. Index 0 gives "member0" and index 1 gives "member654435747".
  auto name = [](size_t i) { return "member" + std::to_string(i * 2654435761u % 1000000007u); };
  std::vector<size_t> counts = s.quick ? std::vector<size_t>{1000, 10000, 100000}
                                       : std::vector<size_t>{1000, 10000, 100000, 1000000};
  std::string lookups, adds;
  for (size_t count : counts) {
    std::vector<Arg> names;
    names.reserve(count);
    // All the names are put into host memory first, so the timed loop only makes the calls.
    for (size_t i = 0; i < count; ++i) names.push_back(Arg::Text(host, name(i)));
    Arg value = Arg::Int(7);
    Arg self = Arg::Object(j.New("grow"));
    // A single run, because a second one would find every name already present and measure
    // replacing instead of adding.
    double add = bench::Median(1, [&] {
      for (const Arg& n : names) lib.Call(j.setProperty, {&self, &n, &value});
    });
    const size_t probes = 200000;
    // A fixed seed gives the same order on every run. Random order keeps the lookups from
    // following the order of insertion.
    std::mt19937 rng(5);
    std::vector<const Arg*> order;
    // Each pointer refers into names, which must not grow from here on. Every probe hits, since it
    // is taken from the names just added.
    for (size_t i = 0; i < probes; ++i) order.push_back(&names[rng() % count]);
    double lookup = bench::Median(s.reps, [&] {
      for (const Arg* n : order) lib.Call(j.getInt, {&self, n});
    });
    j.Drop("grow");
    // 0.02 s for the 200000 probes reads as 100 ns. The separator is added only from the second
    // size on.
    lookups += (lookups.empty() ? "" : " / ") + bench::Fixed(lookup * 1e9 / probes, 0);
    // Divided by the number of members, so the figure is the average over the whole growth from
    // empty, not the cost of the last addition.
    adds += (adds.empty() ? "" : " / ") + bench::Fixed(add * 1e9 / count, 0);
  }
  std::string sizes;
  for (size_t count : counts) sizes += (sizes.empty() ? "" : " / ") + std::to_string(count);
  // These rows name only the fields they need; the ratio and target stay 0.
  sink.Add({.table = "growth",
            .workload = "取整数属性 lookup at " + sizes + " members",
            .anchor = "time per lookup",
            .ours = lookups + " ns",
            .theirs = "—",
            .kind = "report"});
  sink.Add({.table = "growth",
            .workload = "加成员 (置属性, new name) at " + sizes + " members",
            .anchor = "time per member",
            .ours = adds + " ns",
            .theirs = "—",
            .kind = "report"});

  // Each size doubles the one before, so a cost per member that grows with the object shows up as
  // a rise from step to step.
  std::vector<size_t> big = s.quick ? std::vector<size_t>{100000, 200000, 400000}
                                    : std::vector<size_t>{100000, 200000, 400000, 800000, 1600000};
  std::string per, bigSizes;
  for (size_t count : big) {
    std::string doc = "{";
    // The object is made by parsing a generated text, which avoids a separate call for each of up
    // to 1600000 members. The comma goes before every member but the first.
    for (size_t i = 0; i < count; ++i)
      doc += (i ? ",\"" : "\"") + name(i) + "\":" + std::to_string(i);
    doc += "}";
    Arg text = Arg::Text(host, doc);
    Arg self = Arg::Object(j.New("names"));
    lib.Call(j.parse, {&self, &text, &omit});
    int64_t got = 0;
    // For an array result, Call returns the number of elements, which is checked against the
    // member count once the clock has stopped.
    double t = bench::Median(s.reps, [&] { got = lib.Call(j.names, {&self}); });
    if (got != static_cast<int64_t>(count))
      std::fprintf(stderr, "table_bench: 取属性名 gave %lld names\n", static_cast<long long>(got));
    j.Drop("names");
    per += (per.empty() ? "" : " / ") + bench::Fixed(t * 1e9 / count, 0);
    bigSizes += (bigSizes.empty() ? "" : " / ") + std::to_string(count);
  }
  sink.Add({.table = "growth",
            .workload = "取属性名 at " + bigSizes + " members",
            .anchor = "time per member",
            .ours = per + " ns",
            .theirs = "—",
            .kind = "report"});
}

// ---- 澄砾取代码片段 walks ----------------------------------------------------------------

// `matches` items of markup and GBK text, each padded to `bytes / matches` bytes, each holding
// one link.
std::string MakePage(int matches, size_t bytes) {
  std::string page;
  page.reserve(bytes + 256);
  // The size of one item, rounded down: 200 KB over 1000 matches is 204 bytes. Padding goes in
  // steps of 8 and leaves room for the 8-byte closing, so an item comes out 0 to 7 bytes longer
  // than this.
  const size_t item = bytes / static_cast<size_t>(matches);
  for (int i = 0; i < matches; ++i) {
    const size_t begin = page.size();
    page += "<div class=\"row\">\xD6\xD0\xCE\xC4 text ";
    page += std::to_string(i);
    page += " <a href=\"/item/";
    page += std::to_string(i);
    page += "\">\xC1\xB4\xBD\xD3</a> ";
    while (page.size() - begin + 8 < item) page += "padding ";
    // The CR LF ends the item; the quote that closes the link is long past, so each item yields a
    // single match.
    page += "</div>\r\n";
  }
  return page;
}

void WalkRows(Library& lib, bench::RowSink& sink, const Settings& s) {
  const int command = lib.Command("PriskMidCode");
  eplhost::Host& host = lib.Host();
  // The markers around each link's address, placed in host memory once and shared by all calls.
  const Arg omit = Arg::Omit(), yes = Arg::Bool(true), start = Arg::Text(host, "href=\""),
            end = Arg::Text(host, "\"");
  struct Walk {
    int matches;
    size_t bytes;
  };
  // A small page first and a large one second; the shorter items of the large page pack the
  // matches more densely.
  const Walk walks[] = {{1000, 200 << 10},
                        {s.quick ? 20000 : 100000, s.quick ? 2u << 20 : 10u << 20}};
  for (const Walk& walk : walks) {
    const std::string page = MakePage(walk.matches, walk.bytes);
    Arg pageArg = Arg::Text(host, page);
    int found = 0;
    double ours = bench::Median(s.reps, [&] {
      int32_t position = 0;
      // Reset in every run, so the count left at the end is that of the last run and not a sum.
      found = 0;
      for (;;) {
        // Starts out equal to the current position. The command is given its address, and a call
        // that leaves it unchanged ends the walk, so it must be set before each call.
        int32_t next = position;
        // New argument records for every step; making them is part of the timed loop.
        Arg from = Arg::Int(position), out = Arg::OutInt(&next);
        lib.Call(command, {&pageArg, &start, &end, &from, &out, &yes, &omit, &omit});
        if (next == position) break;
        position = next;
        ++found;
      }
    });
    const std::string path = TempPath("prisk-walk.html");
    WriteFile(path, page);
    const std::string script = TempPath("prisk-walk.py");
    // The script times itself, so starting Python and reading the file are left out. It searches
    // from the last position, skips the 6 bytes of the start marker, cuts the piece up to the next
    // quote and goes on behind it. It prints the median time and the count.
    WriteFile(script,
              "import sys, time\n"
              "data = open(sys.argv[1], 'rb').read()\n"
              "best = []\n"
              "for _ in range(int(sys.argv[2])):\n"
              "    t = time.perf_counter(); pos = 0; n = 0\n"
              "    while True:\n"
              "        i = data.find(b'href=\"', pos)\n"
              "        if i < 0: break\n"
              "        a = i + 6\n"
              "        c = data.find(b'\"', a)\n"
              "        if c < 0: break\n"
              "        piece = data[a:c]; pos = c + 1; n += 1\n"
              "    best.append(time.perf_counter() - t)\n"
              "best.sort(); print(best[len(best) // 2], n)\n");
    std::string command_line = "python3 " + script + " " + path + " " + std::to_string(s.reps);
    double theirs = 0;
    int theirFound = 0;
    if (FILE* p = popen(command_line.c_str(), "r")) {
      // Both numbers must be read. Otherwise the time is set to 0, which makes the ratio 0 as
      // well.
      if (std::fscanf(p, "%lf %d", &theirs, &theirFound) != 2) theirs = 0;
      pclose(p);
    }
    std::remove(path.c_str());
    std::remove(script.c_str());
    // Compares the number of links found; the texts cut out aren't compared.
    Expect(found == theirFound, "walk matches");
    Row row{.table = s.table,
            .workload = "澄砾取代码片段 walk (case-sensitive), " + SizeName(page.size()) +
                        " page, " + std::to_string(found) + " matches",
            .anchor = "Python bytes.find loop",
            .kind = "report"};
    row.ours = bench::Fixed(ours * 1e3, 1) + " ms";
    row.theirs = bench::Fixed(theirs * 1e3, 1) + " ms";
    // Plain elapsed times over the same page, so above 1 means our walk is faster.
    row.ratio = row.ours_value = theirs / ours;
    sink.Add(row);
  }
}

// ---- the cost of one small call through the ABI ------------------------------------------

void PerCallRows(Library& lib, bench::RowSink& sink, const Settings& s) {
  const int format = lib.Command("PriskFormatSize"), encode = lib.Command("PriskURLEncode");
  eplhost::Host& host = lib.Host();
  const Arg omit = Arg::Omit();
  // One call is far too short for the clock, so a run makes many and the total is divided by their
  // number.
  const int calls = s.quick ? 200000 : 1000000;
  Arg number = Arg::Int64(1152);
  const std::string twenty = "name=\xD6\xD0\xCE\xC4&q=a b/c+d";  // 20 bytes
  Arg text = Arg::Text(host, twenty);
  // Collects the length of every result, so that the direct calls have a use and can't be
  // optimised away.
  size_t sinkBytes = 0;
  // The two forms of one piece of work. Both go through std::function, so that overhead falls on
  // each side alike.
  struct Case {
    const char* workload;
    std::function<void()> abi, direct;
  };
  Case cases[] = {
      {"澄砾格式化文件大小 of one number", [&] { sinkBytes += lib.Call(format, {&number}); },
       [&] { sinkBytes += prisk::FormatSize(1152).size(); }},
      {"澄砾URL编码 of 20 bytes",
       [&] {
         sinkBytes += lib.Call(encode, {&text, &omit, &omit});
       },
       [&] {
         // Room for the text even if every byte became a three-character escape.
         char out[64];
         size_t n = prisk::UrlEncodeBytes(reinterpret_cast<const uint8_t*>(twenty.data()),
                                          twenty.size(), false, out);
         // The result is copied into a string, so the direct side also ends with a text of its
         // own.
         sinkBytes += std::string(out, n).size();
       }},
  };
  for (const Case& c : cases) {
    bench::Pair t = bench::Interleaved(
        s.reps,
        [&] {
          for (int i = 0; i < calls; ++i) c.abi();
        },
        [&] {
          for (int i = 0; i < calls; ++i) c.direct();
        });
    Row row{.table = "percall",
            .workload = c.workload,
            .anchor = "the same C++ function called directly",
            .kind = "report"};
    // 0.25 s for 1000000 calls reads as 250 ns per call. The difference between the two columns is
    // what the call through the ABI adds.
    row.ours = bench::Fixed(t.ours * 1e9 / calls, 0) + " ns/call";
    row.theirs = bench::Fixed(t.theirs * 1e9 / calls, 0) + " ns/call";
    row.ratio = row.ours_value = t.theirs / t.ours;
    sink.Add(row);
  }
  // Every case adds its lengths to the sum, so 0 means that no call returned anything.
  if (sinkBytes == 0) std::fprintf(stderr, "table_bench: no output\n");
}
#endif

}  // namespace

// Reads the options, loads the library once and runs the chosen groups against it in a fixed
// order. It returns 0 after a full run, 1 after an exception and 2 when no rows file is named.
int main(int argc, char** argv) {
  Settings s;
  std::string lib = EPLHOST_DEFAULT_LIBRARY, rows, part = "all";
  int reps = 0;
  {
    // Looks for the default library beside the program: "build/table_bench" gives "build/" and the
    // default name. Both kinds of slash are accepted, and started without a directory the name is
    // left as it is. A path from --lib replaces the whole result.
    std::string self = argv[0];
    size_t slash = self.find_last_of("/\\");
    if (slash != std::string::npos) lib = self.substr(0, slash + 1) + lib;
  }
  // An option with a value moves the index one further. Whatever matches no branch is taken as the
  // rows file, and the last such argument wins.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick")
      s.quick = true;
    else if (a == "--lib" && i + 1 < argc)
      lib = argv[++i];
    else if (a == "--part" && i + 1 < argc)
      part = argv[++i];
    else if (a == "--table" && i + 1 < argc)
      s.table = argv[++i];
    else if (a == "--ours-only")
      bench::oursOnly = true;
    else if (a == "--only" && i + 1 < argc)
      s.only = argv[++i];
    else if (a == "--reps" && i + 1 < argc)
      reps = std::atoi(argv[++i]);
    else
      rows = a;
  }
  if (rows.empty()) {
    std::fprintf(stderr,
                 "usage: table_bench [--quick] [--lib PATH] [--part P] [--table NAME] ROWS_FILE\n");
    return 2;
  }
  // Set after the loop, so the order of --quick and --reps doesn't matter. atoi gives 0 for text
  // that isn't a number, which falls back to the default.
  s.reps = reps > 0 ? reps : s.quick ? 3 : 5;
  try {
    // Loaded before the rows file is opened, so if this throws, no sink is made. It is also
    // destroyed after the sink.
    Library library(lib);
    bench::RowSink sink(rows);
    // Every group runs for "all", otherwise just the one whose name is equal.
    auto want = [&](const char* p) { return part == "all" || part == p; };
    if (want("codecs")) CodecRows(library, sink, s);
#ifndef _WIN32
    if (want("json")) JsonRows(library, sink, s);
    if (want("walk")) WalkRows(library, sink, s);
    // Both growth groups belong to this part, codecs first.
    if (want("growth")) {
      GrowthRows(library, sink, s);
      JsonGrowthRows(library, sink, s);
    }
    if (want("percall")) PerCallRows(library, sink, s);
#endif
  } catch (const std::exception& e) {
    // Rows added before the exception have already been handed to the sink, whose destructor runs
    // before this handler.
    std::fprintf(stderr, "table_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
