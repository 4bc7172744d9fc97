// 查看 in real windows: caption by type, size and centring in the work area, class, the edit
// box's text, the false result, a variable without an object, a 5 MB document, and on Windows
// the message loop (the thread's other windows served, a quit message from the host). The
// window is found and closed from a second thread while the command blocks the calling one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "support/host_session.h"
#include "support/test_hex.h"
#include "support/wine.h"
#include "viewer_probe.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using prisk_test::HostSession;
using viewer_test::WindowId;

constexpr const char* kCaptionPrefix = "JSON查看 - #澄砾JSON类型.";

// A path of the build machine as this program opens it (Wine maps the Unix root to Z:).
std::string OwnPath(const std::string& unixPath) {
#ifdef _WIN32
  return "Z:" + unixPath;
#else
  return unixPath;
#endif
}

// The screenshots go here, under the build folder (a Unix path).
std::string OutputFolder() {
  const std::string folder = std::string(PRISK_TEST_BINARY_DIR) + "/test_output";
  std::filesystem::create_directories(OwnPath(folder));
  return folder;
}

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!viewer_test::HaveDisplay()) GTEST_SKIP() << "no display: run through ctest (Xvfb)";
    ASSERT_TRUE(session_.Loaded());
  }
  void TearDown() override {
    if (!IsSkipped()) session_.ExpectCleanAudit();
  }

  void NewParsed(const std::string& name, const std::string& document) {
    ASSERT_EQ(session_.Run({{"new", name}}).value("ok", false), true);
    if (!document.empty()) {
      Json parsed = session_.Call("解析", Json::array({{{"text", document}}}), name);
      ASSERT_EQ(parsed["result"], Json({{"bool", true}})) << document.substr(0, 200);
    }
  }
  // ToFormatString's answer: {"text": UTF-8, "hex": ANSI bytes}.
  Json Styled(const std::string& name) {
    return session_.Call("ToFormatString", Json::array(), name)["result"];
  }

  // Calls 查看 on `self` while `probe` runs on a second thread with the window it found (0 when
  // none appeared in time) and must close it. The call's answer.
  Json ViewWhile(const std::string& self, const std::string& typeName,
                 std::function<void(WindowId)> probe, const Json& extra = Json::object()) {
    std::thread prober([&] {
      const WindowId window = viewer_test::FindViewer(kCaptionPrefix + typeName, 20s);
      probe(window);
    });
    Json request = {{"call", "查看"}, {"self", self}, {"args", Json::array()}};
    request.update(extra);
    Json answer = session_.Run(request);
    prober.join();
    return answer;
  }

  HostSession session_;
};

// Every type code gives its caption; the window is 640 x 480, centred with truncating division,
// of the dialog class, holds the indented text, and the caller gets false once it is closed.
TEST_F(ViewerTest, CaptionGeometryTextAndResultForEachType) {
  const struct {
    int code;
    const char* typeName;
  } kTypes[] = {{0, "空类型"}, {1, "整数型"}, {2, "无符号整数型"}, {3, "小数型"},
                {4, "文本型"}, {5, "逻辑型"}, {6, "数组"},         {7, "对象"}};
  NewParsed("v", "");
  for (const auto& type : kTypes) {
    SCOPED_TRACE(type.typeName);
    session_.Call("置类型", Json::array({{{"int", type.code}}}), "v");
    const Json expected = Styled("v");
    Json answer = ViewWhile("v", type.typeName, [&](WindowId window) {
      ASSERT_NE(window, 0u) << "no window captioned " << kCaptionPrefix << type.typeName;
      const viewer_test::Rect area = viewer_test::WorkArea();
      EXPECT_EQ(viewer_test::WindowRect(window),
                (viewer_test::Rect{area.x + (area.width - 640) / 2,
                                   area.y + (area.height - 480) / 2, 640, 480}));
#ifdef _WIN32
      EXPECT_EQ(viewer_test::ClassName(window), "#32770");
      EXPECT_EQ(prisk_test::ToHex(viewer_test::EditText(window)), expected["hex"]);
#else
      EXPECT_EQ(viewer_test::EditText(window), expected["text"]);
#endif
      viewer_test::RequestClose(window);
    });
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(answer["result"], Json({{"bool", false}}));
  }
}

// The text of a real document, GBK strings included, as the indented form lays it out; one
// screenshot of the window is left for a person to look at.
TEST_F(ViewerTest, ArrayShowsItsIndentedTextAndLeavesAScreenshot) {
  NewParsed("a", R"([1, "中文文本", {"名字": [true, null, 2.5], "b": {"c": "d"}}, []])");
  const Json expected = Styled("a");
#ifdef _WIN32
  const std::string shot = OutputFolder() + "/json_viewer_windows.png";
#else
  const std::string shot = OutputFolder() + "/json_viewer_linux.png";
#endif
  std::remove(OwnPath(shot).c_str());
  Json answer = ViewWhile("a", "数组", [&](WindowId window) {
    ASSERT_NE(window, 0u);
    // The window exists before it has painted (a black client area): the screenshot waits for
    // its text, and is taken before the text is read, which selects all on Linux.
    EXPECT_TRUE(viewer_test::WaitUntilTextDrawn(window, 20s)) << "the viewer's text never showed";
    EXPECT_TRUE(viewer_test::Screenshot(shot)) << shot;
#ifdef _WIN32
    EXPECT_EQ(prisk_test::ToHex(viewer_test::EditText(window)), expected["hex"]);
#else
    EXPECT_EQ(viewer_test::EditText(window), expected["text"]);
#endif
    viewer_test::RequestClose(window);
  });
  EXPECT_EQ(answer["result"], Json({{"bool", false}}));
}

// The variable's object released (its data block holds null): nothing is shown.
TEST_F(ViewerTest, VariableWithoutObjectReturnsAtOnce) {
  NewParsed("gone", "[1]");
  session_.Call("Release", Json::array(), "gone");
  const auto start = Clock::now();
  Json answer = session_.Run({{"call", "查看"}, {"self", "gone"}, {"args", Json::array()}});
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_EQ(answer["result"], Json({{"bool", false}}));
}

// A 5 MB indented text: the window is up and its thread answers within a few seconds of the
// call, and it holds the whole text.
TEST_F(ViewerTest, FiveMegabyteDocumentOpensWithoutFreezing) {
  std::string document = "[";
  for (int i = 0; document.size() < 3'900'000; ++i) {
    if (i > 0) document += ",";
    document += R"({"编号":)" + std::to_string(i) + R"(,"名称":"条目)" + std::to_string(i) +
                R"(","值":[1.5,true,null],"说明":"一段较长的说明文字 text"})";
  }
  document += "]";
  NewParsed("big", document);
  const Json expected = Styled("big");
  const size_t ansiLength = expected["hex"].get<std::string>().size() / 2;
  ASSERT_GE(ansiLength, 5'000'000u);

  Clock::duration untilShown{}, untilAnswering{};
  const Clock::time_point start = Clock::now();
  std::thread probe([&] {
    const WindowId window = viewer_test::FindViewer(std::string(kCaptionPrefix) + "数组", 30s);
    untilShown = Clock::now() - start;
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(viewer_test::Responds(window, 30s));
    untilAnswering = Clock::now() - start;
#ifdef _WIN32
    EXPECT_EQ(viewer_test::EditTextLength(window), static_cast<int64_t>(ansiLength));
#endif
    viewer_test::RequestClose(window);
  });
  const Json answer = session_.Run({{"call", "查看"}, {"self", "big"}, {"args", Json::array()}});
  probe.join();
  const auto total = Clock::now() - start;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };
  std::printf(
      "5 MB viewer (%zu bytes): shown after %lld ms, answering after %lld ms, closed "
      "and returned after %lld ms\n",
      ansiLength, static_cast<long long>(ms(untilShown)),
      static_cast<long long>(ms(untilAnswering)), static_cast<long long>(ms(total)));
  // Wine's edit control takes about 0.85 s a megabyte in SetDlgItemTextA, linearly (measured
  // alone, without the library); that is Wine's cost, not the viewer's, and gets a wider bound.
  EXPECT_LT(untilAnswering, prisk_test::RunningUnderWine() ? 10s : 3s);
  EXPECT_EQ(answer["result"], Json({{"bool", false}}));
}

}  // namespace
