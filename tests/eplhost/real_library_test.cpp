// The harness over the real library built beside the tests: loading, calling, class variables
// and the catalogue as describe reports it.
#include <gtest/gtest.h>

#include "describe.h"
#include "support/host_session.h"

namespace {

using nlohmann::json;
using prisk_test::HostSession;

TEST(RealLibraryTest, CommandsAreFoundByChineseNameEnglishNameAndIndex) {
  HostSession session;
  for (json command :
       {json("澄砾格式化文件大小"), json("PriskFormatSize"), json(17), json("#17")}) {
    SCOPED_TRACE(command.dump());
    json answer = session.Run({{"call", command}, {"args", {{{"int64", "1152"}}}}});
    ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
    EXPECT_EQ(answer["result"], json({{"text", "1.13 KB"}, {"hex", prisk_test::ToHex("1.13 KB")}}));
  }
  json audit = session.Audit();
  EXPECT_EQ(audit["allocs"], 4);  // one result text per call, each released by the host
  EXPECT_EQ(audit["frees"], 4);
  session.ExpectCleanAudit();
}

TEST(RealLibraryTest, SessionsOneAfterAnotherEachLoadTheLibrary) {
  for (int round = 0; round < 3; ++round) {
    HostSession session;
    ASSERT_TRUE(session.Loaded());
    ASSERT_TRUE(session.Run({{"new", "j"}})["ok"].get<bool>());
    // The variable's data block is host memory for as long as the variable lives, the host's
    // own: the audit counts the library's blocks only.
    EXPECT_EQ(session.Host()->Registry().OwnLiveBlocks(), 1);
    EXPECT_EQ(session.Audit()["live_blocks"], 0);
    ASSERT_TRUE(session.Run({{"free", "j"}})["ok"].get<bool>());
    EXPECT_EQ(session.Host()->Registry().OwnLiveBlocks(), 0);
    // Each session counts only its own allocations: the one result text.
    session.Call("澄砾格式化文件大小", {{{"int64", "1152"}}});
    EXPECT_EQ(session.Audit()["allocs"], 1);
    session.ExpectCleanAudit();
  }
}

TEST(RealLibraryTest, ExpectCleanAuditReleasesVariablesLeftBehind) {
  HostSession session(prisk_test::CopyConvention::kBlock);
  session.Run({{"new", "a"}});
  session.Run({{"assign", "b"}, {"from", "a"}});
  EXPECT_EQ(session.Host()->Registry().OwnLiveBlocks(), 2);
  session.ExpectCleanAudit();
  EXPECT_EQ(session.Host()->Registry().OwnLiveBlocks(), 0);
  EXPECT_FALSE(session.Run({{"free", "a"}})["ok"].get<bool>());
}

TEST(RealLibraryTest, DescribeJsonReportsTheRecordsAsTheyAre) {
  HostSession session;
  ASSERT_TRUE(session.Loaded());
  json d = json(eplhost::DescribeJson(*session.Host()));
  EXPECT_EQ(d["format"], 20000101);
  EXPECT_EQ(d["version"], json({1, 6, 0}));
  EXPECT_EQ(d["categories"].size(), 4u);
  ASSERT_EQ(d["commands"].size(), 60u);
  ASSERT_EQ(d["function_names"].size(), 60u);
  ASSERT_EQ(d["datatypes"].size(), 9u);
  EXPECT_EQ(d["notify_name"], "PriskHttp_ProcessNotifyLib");
  int methods = 0;
  for (int i = 0; i < 60; ++i) {
    const json& c = d["commands"][i];
    EXPECT_EQ(c["index"], i);
    EXPECT_TRUE(c["name"].is_string() && !c["name"].get<std::string>().empty()) << i;
    if (c["category"] == -1) ++methods;
    for (const json& a : c["args"]) {
      EXPECT_TRUE(a["type"].is_number_unsigned()) << i;
      EXPECT_TRUE(a["flags"].is_number_unsigned()) << i;
    }
  }
  EXPECT_EQ(methods, 32);
  // A null explanation address is null, an empty text is "".
  EXPECT_TRUE(d["commands"][20]["explanation"].is_null());
  EXPECT_EQ(d["commands"][20]["args"][0]["type"], 4);
  EXPECT_EQ(d["commands"][17]["name"], "澄砾格式化文件大小");
  EXPECT_EQ(d["commands"][17]["args"][0]["type"], 0x80000401u);
  EXPECT_EQ(d["datatypes"][3]["methods"].size(), 32u);
  // Data-type codes are unsigned, member values signed (a flag constant 0x80000000).
  bool negativeMember = false;
  for (const json& t : d["datatypes"]) {
    for (const json& m : t["members"]) {
      EXPECT_EQ(m["type"], 0x80000301u);
      if (m["value"].get<int64_t>() < 0) negativeMember = true;
    }
  }
  EXPECT_TRUE(negativeMember);
}

TEST(RealLibraryTest, DescribeTextListsCommandsWithTheirArguments) {
  HostSession session;
  ASSERT_TRUE(session.Loaded());
  const std::string text = eplhost::DescribeText(*session.Host());
  EXPECT_NE(text.find("#17 澄砾格式化文件大小 (PriskFormatSize) -> 文本型"), std::string::npos);
  EXPECT_NE(text.find("参数1 字节长度: 长整数型，必填"), std::string::npos);
  EXPECT_NE(text.find("参数2 时差小时: 整数型，默认值 8"), std::string::npos);
  EXPECT_NE(text.find("【FTP操作】（类别 2，图标 0000）\n  (无命令)"), std::string::npos);
}

}  // namespace
