// Allocation-failure torture: a representative script of each command family, run once to
// count its allocations and then again with each allocation in turn failing, in host memory
// (NRS_MALLOC answering null) and in private memory (std::bad_alloc). Each run must end with
// the empty or the plain result, a clean host-memory audit, and, under AddressSanitizer, no
// leak; a throw reaching the host would end the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compress/gzip_codec.h"
#include "failing_new.h"
#include "platform/inet.h"
#include "torture_session.h"

namespace prisk_torture {
namespace {

namespace inet = prisk::inet;

// These helpers write the runner's request language. The doubled braces matter: a list of pairs
// that each begin with a string becomes a JSON object, so Text("x") gives {"text": "x"}.
Json Text(const std::string& utf8) { return {{"text", utf8}}; }
Json Hex(const std::string& hex) { return {{"bin_hex", hex}}; }
Json Int(int64_t n) { return {{"int", n}}; }
Json Bool(bool b) { return {{"bool", b}}; }
// The name is the key under "outs" in the answer, by which FailedRunAnswerAcceptable pairs the
// plain and the failed output.
Json OutText(const std::string& name) { return {{"out_text", name}}; }
Json Omit() { return {{"omit", true}}; }
// The default is an empty array, so a command without arguments sends [] and not null.
Json Call(const std::string& command, Json args = Json::array()) {
  return {{"call", command}, {"args", std::move(args)}};
}
Json New(const std::string& name) { return {{"new", name}}; }
Json Assign(const std::string& to, const std::string& from) {
  return {{"assign", to}, {"from", from}};
}
// A Call with "self" added. It names a variable that an earlier New or Assign step created, so the
// steps of a script cannot be reordered freely.
Json Method(const std::string& self, const std::string& command, Json args = Json::array()) {
  return {{"call", command}, {"self", self}, {"args", std::move(args)}};
}

// Script finds a family by this name, and Cases must list the same name for it to run.
struct Family {
  const char* name;
  std::vector<Step> script;
};

// 48 KiB of text in hex, and a JSON document of 40 members holding arrays and objects: enough
// for the byte buffers and the reader's containers to grow several times.
std::string LargeTextHex() {
  std::string hex;
  for (int i = 0; i < 48 * 1024; ++i) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Steps through the alphabet by 7 and shifts by one more every 97 letters, so the text does
    // not simply repeat every 26. For i = 0, 1, 2 the letters are a, h, o; for i = 97 the sum is
    // 680, and 680 % 26 = 4 gives e.
    const unsigned char c = static_cast<unsigned char>('a' + (i * 7 + i / 97) % 26);
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// The same text as one gzip member (made by the library's own writer).
std::string LargeGzipHex() {
  std::string text;
  // The formula of LargeTextHex again; change both together, or the two gzip_large steps no longer
  // work on the same text.
  for (int i = 0; i < 48 * 1024; ++i) text += static_cast<char>('a' + (i * 7 + i / 97) % 26);
  // Called directly and not through a wrapped command, so the memory used here is not counted.
  const prisk::ByteBuffer member =
      prisk::GzipCompressBuffer(text.data(), static_cast<int32_t>(text.size()));
  std::string hex;
  for (size_t i = 0; i < member.size(); ++i) {
    static const char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[member.data()[i] >> 4];
    hex += kDigits[member.data()[i] & 15];
  }
  return hex;
}

// The json_large script queries member39, the last one written here, so a smaller member count
// needs that path changed too.
std::string LargeDocument() {
  std::string text = "{";
  for (int i = 0; i < 40; ++i) {
    if (i != 0) text += ",";
    // For i = 2 this writes "member2":[2,"text 2 with some
    // length",{"n":3.000000,"b":true,"z":null}]; to_string gives a double six decimals.
    text += "\"member" + std::to_string(i) + "\":[" + std::to_string(i) + ",\"text " +
            std::to_string(i) + " with some length\",{\"n\":" + std::to_string(i * 1.5) +
            ",\"b\":true,\"z\":null}]";
  }
  return text + "}";
}

// Some inputs are malformed on purpose, such as the %zz escape, three bytes that are no gzip
// member and the cut-off JSON text, so that error paths meet failing allocations too. Even these
// steps must answer ok in the plain run. Within a script, order counts: the error is read straight
// after the parse that causes it. The table, large texts included, is built anew on each call.
std::vector<Family> Families() {
  return {
      {"encoding",
       {Call("澄砾URL编码",
             {Text("name=a b&city=中文城市&q=?x=1&long=abcdefghij"), Omit(), Omit()}),
        Call("澄砾URL解码", {Text("%D6%D0%CE%C4a+b%zz%41%42%43%44%45%46%47%48"), Omit()}),
        Call("澄砾USC2编码", {Text("中文abc中文abc中文abc"), Omit()}),
        Call("澄砾USC2解码", {Text("\\u4e2d\\u6587x%u6587")}),
        Call("澄砾ANSI转UTF8", {Text("中文abc中文abc中文abc中文abc")}),
        Call("澄砾UTF8转ANSI", {Hex("E4B8ADE69687616263")}),
        Call("澄砾ANSI转UNICODE", {Text("中文abc中文abc中文abc")}),
        Call("澄砾UNICODE转ANSI", {Hex("2D4E87656100")}),
        Call("澄砾BASE64编码", {Hex("414243444546")}),
        Call("澄砾BASE64解码", {Text("QUJDREVG\r\nQQ==")}),
        Call("澄砾专用链转换", {Text("http://example.com/a.zip"), Int(1)}),
        Call("澄砾专用链转换",
             {Text("thunder://QUFodHRwOi8vZXhhbXBsZS5jb20vYS56aXBaWg=="), Int(0)}),
        Call("澄砾HTML转义字符编码", {Text("<a href=\"x\">&中</a>")}),
        Call("澄砾HTML转义字符解码", {Text("&lt;b&gt;&amp;&#20013;&nbsp;&copy;")})}},
      {"gzip",
       {Call("澄砾GZIP压缩", {Hex("48656C6C6F2048656C6C6F2048656C6C6F2048656C6C6F0A")}),
        Call("澄砾GZIP解压", {Hex("1F8B0800000000000203F348CDC9C957F04027B900841054B718000000")}),
        Call("澄砾GZIP解压", {Hex("414243")})}},
      {"gzip_large",
       {Call("澄砾GZIP压缩", {Hex(LargeTextHex())}), Call("澄砾GZIP解压", {Hex(LargeGzipHex())}),
        Call("澄砾BASE64编码", {Hex(LargeTextHex())})}},
      {"json_large",
       {New("a"), Method("a", "解析", {Text(LargeDocument()), Omit()}), Method("a", "到格式化文本"),
        Method("a", "查询", {Text("member39[2]/n")}), Assign("b", "a"), Method("b", "取属性名")}},
      {"json",
       {New("a"),
        Method("a", "解析",
               {Text("{\"k\":[1,2.5,{\"z\":\"中\"}],\"s\":\"x\",/*c*/\"t\":true}"), Omit()}),
        Method("a", "到文本"),
        Method("a", "到格式化文本"),
        Method("a", "置属性", {Text("n"), Text("v")}),
        Method("a", "取属性", {Text("k")}),
        Method("a", "取属性名"),
        Method("a", "查询", {Text("k[2]/z")}),
        Assign("b", "a"),
        Method("b", "加入数组成员", {Int(7)}),
        Method("b", "到文本"),
        New("c"),
        Method("c", "加入数组成员", {Text("e"), Int(1), Bool(true)}),
        Method("c", "置数组成员", {Int(1), {{"obj", "a"}}}),
        Method("c", "取数组成员", {Int(1)}),
        Method("c", "取文本成员", {Int(0)}),
        Method("c", "到文本"),
        Method("c", "赋值", {Text("plain")}),
        Method("c", "取文本值"),
        Method("a", "解析", {Text("{\"bad\":"), Omit()}),
        Method("a", "取错误")}},
      {"util",
       {Call("澄砾格式化文件大小", {{{"int64", "1234567890"}}}),
        Call("澄砾取代码片段",
             {Text("<a>Link 中文</a><a>two: a piece longer than a short text</a>"),
              Text("<A>"),
              Text("</a>"),
              Int(1),
              {{"out_int", "end"}},
              Bool(false),
              Bool(true),
              Bool(true)}),
        Call("澄砾取代码片段Ex", {Text("x=\"1\" y=\"2\"\r\n"),
                                  Text("y="),
                                  Text("#引号"),
                                  Text("#引号"),
                                  Omit(),
                                  {{"out_int", "end2"}},
                                  Omit(),
                                  Bool(true),
                                  Omit()})}},
  };
}

// An in-memory client service with one fixed response. It stands where WinINet or libcurl
// would, whose memory is not the library's: its own work is not counted.
class FixedClient final : public inet::Client {
 public:
  // The handle only has to be non-null; the arguments are ignored.
  inet::Handle Open(uint32_t, const char*) override { return Handle(); }
  bool SetOption(inet::Handle, uint32_t, uint32_t) override { return true; }
  bool Canonicalize(const char* url, char* buffer, uint32_t* length, uint32_t* error) override {
    HostCodeScope platform;
    const uint32_t size = static_cast<uint32_t>(std::strlen(url));
    if (size + 1 > *length) {
      *length = size + 1;
      *error = inet::kErrorInsufficientBuffer;
      return false;
    }
    std::memcpy(buffer, url, size + 1);
    *length = size;
    return true;
  }
  // The URL is not read. The fixed parts fit the one address HttpScript uses, so a script with
  // another host or path would still be sent to h and /p.
  bool Crack(const char*, inet::UrlParts* parts) override {
    HostCodeScope platform;
    parts->scheme = inet::Scheme::kHttp;
    parts->port = 80;
    parts->host = "h";
    parts->path = "/p";
    return true;
  }
  inet::Handle Connect(inet::Handle, const char*, uint16_t, const char*, const char*,
                       uint32_t) override {
    return Handle();
  }
  inet::Handle OpenRequest(inet::Handle, const char*, const char*, uint32_t) override {
    // Starts the body afresh for each request. Without this, a second command in the same session
    // would find the body already used up.
    offset_ = 0;
    return Handle();
  }
  bool Send(inet::Handle, const char*, uint32_t, const void*, uint32_t) override { return true; }
  bool Query(inet::Handle, uint32_t level, void* buffer, uint32_t* length, uint32_t* index,
             uint32_t* error) override {
    // The index selects among repeated headers. For cookies, 0 and 1 give the two values and 2
    // gives null, which becomes the header-not-found error that ends a caller's loop.
    const char* value = Find(level, index != nullptr ? *index : 0);
    if (value == nullptr) {
      *error = inet::kErrorHeaderNotFound;
      return false;
    }
    // Counts the terminator: "200" needs 4 bytes and sets the length to 3. A null buffer is a
    // plain question for the size.
    const uint32_t needed = static_cast<uint32_t>(std::strlen(value) + 1);
    if (buffer == nullptr || *length < needed) {
      *length = needed;
      *error = inet::kErrorInsufficientBuffer;
      return false;
    }
    std::memcpy(buffer, value, needed);
    *length = needed - 1;
    // Moves on only after a successful copy, so a caller that was told its buffer is too small
    // gets the same entry when it retries.
    if (index != nullptr) ++*index;
    return true;
  }
  bool Read(inet::Handle, void* buffer, uint32_t size, uint32_t* read) override {
    // At most 5 bytes a call, so that even this short body takes several reads. Its 19 bytes
    // arrive as 5, 5, 5 and 4, and then a successful read of 0 bytes marks the end.
    const size_t count = std::min<size_t>({size, 5, std::strlen(kBody) - offset_});
    std::memcpy(buffer, kBody + offset_, count);
    offset_ += count;
    *read = static_cast<uint32_t>(count);
    return true;
  }
  void Close(inet::Handle) override {}

 private:
  static constexpr const char* kBody = "<p>hello \xE4\xB8\xAD\xE6\x96\x87</p>";
  // Every handle is the address of this one member, whose value is never used, so Close has
  // nothing to release.
  inet::Handle Handle() { return &handle_; }
  // The level is compared as a whole, so a level with further flag bits set falls to the default
  // and reads as a missing header.
  static const char* Find(uint32_t level, uint32_t index) {
    switch (level) {
      case inet::kQueryStatusCode:
        return "200";
      case inet::kQueryContentLength:
        return "20";
      case inet::kQueryContentType:
        return "text/html; charset=utf-8";
      case inet::kQueryDate:
        return "Tue, 15 Nov 1994 08:12:31 GMT";
      case inet::kQueryRawHeadersCrlf:
        return "HTTP/1.1 200 OK\r\nContent-Length: 20\r\nSet-Cookie: a=1; path=/\r\n"
               "Set-Cookie: b=2\r\n\r\n";
      case inet::kQuerySetCookie:
        return index == 0 ? "a=1; path=/" : index == 1 ? "b=2" : nullptr;
      default:
        return nullptr;
    }
  }
  int handle_ = 0;
  size_t offset_ = 0;
};

// A capture of the response headers that runs out of memory stops where it is: the text of a
// body whose Content-Type was lost comes back unconverted, and a lost Date gives the computer's
// clock, and the cookies keep those captured before it.
std::vector<Step> HttpScript() {
  // The hex partial of the first step is kBody byte for byte, and the true after it admits
  // shortened cookies and headers. A "date" result always passes IsEmptyValue, but an int64 passes
  // only as "0", so the timestamp step lists a null partial that accepts any number.
  const Json url = Text("http://user:pw@h/p");
  return {
      {Call("澄砾HTTP读文本", {url, Omit(), Omit(), Text("X-A: 1"), Omit(), Omit(), Omit(),
                               OutText("cookies"), OutText("headers")}),
       {{{"hex", "3C703E68656C6C6F20E4B8ADE696873C2F703E"}}},
       true},
      Call("澄砾HTTP读文件", {url, Text("post"), Omit(), Omit(), Text("a=1&b=2")}),
      Call("澄砾HTTP取状态", {url}),
      Call("澄砾HTTP取跳转地址", {url}),
      Call("澄砾HTTP取文件尺寸", {url}),
      Call("澄砾HTTP取时间", {url, Int(8), Int(0)}),
      {Call("澄砾HTTP取时间戳", {url, Int(8), Int(0), Bool(false)}), {{{"int64", nullptr}}}},
  };
}

struct Case {
  std::string family;
  Failing kind;
};

// Test names must be unique and hold only letters, digits and underscores; this gives
// gzip_large_host or http_private.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.family + (info.param.kind == Failing::kHost ? "_host" : "_private");
}

class AllocationTorture : public ::testing::TestWithParam<Case> {
 protected:
  // The installed client is a member of this fixture, so the pointer has to be withdrawn before
  // the fixture is destroyed.
  void TearDown() override { inet::SetClientForTesting(nullptr); }
  std::vector<Step> Script() {
    // Kept apart from Families because only this script needs the fixed client, which must be in
    // place before the first request.
    if (GetParam().family == "http") {
      inet::SetClientForTesting(&client_);
      return HttpScript();
    }
    for (Family& family : Families()) {
      // Compares the text, since the parameter is a std::string. The script is returned as a copy,
      // because the table lives only as long as the loop.
      if (family.name == GetParam().family) return family.script;
    }
    ADD_FAILURE() << "no family " << GetParam().family;
    return {};
  }
  FixedClient client_;
};

TEST_P(AllocationTorture, EveryAllocationFailingInTurn) {
  // Script() is evaluated before Torture starts, so the client is installed and the large inputs
  // are built before anything is armed.
  const TortureFigures figures = Torture(Script(), GetParam().kind);
  // The figures go into the test log, for the reliability record.
  RecordProperty("allocations", std::to_string(figures.allocations));
  // CaseName ignores the index, so 0 will do. With more allocations than Torture's cap, the second
  // figure is smaller than the first.
  std::printf("%s: %lld allocations, %lld failing runs\n", CaseName({GetParam(), 0}).c_str(),
              static_cast<long long>(figures.allocations),
              static_cast<long long>(figures.failedRuns));
}

// Seven families in two kinds make 14 cases. A family added to Families runs only once its name is
// listed here as well.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const char* family :
       {"encoding", "gzip", "gzip_large", "json", "json_large", "util", "http"}) {
    cases.push_back({family, Failing::kHost});
    cases.push_back({family, Failing::kPrivate});
  }
  return cases;
}

// CaseName supplies the last part of each test's name, as in
// Families/AllocationTorture.EveryAllocationFailingInTurn/json_private, so a single case can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Families, AllocationTorture, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace prisk_torture
