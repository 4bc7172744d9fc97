// Class variables through construct, copy and free, under both copy conventions.
#include <gtest/gtest.h>

#include "fake_library.h"
#include "json_runner.h"

namespace {

using eplhost::CopyConvention;
using eplhost::Json;

class ClassVariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = fake::Attach();
    ASSERT_NE(host_, nullptr);
    runner_ = std::make_unique<eplhost::JsonRunner>(*host_);
  }
  Json Run(const Json& request) { return runner_->Answer(request); }
  std::vector<int> Commands() const {
    std::vector<int> out;
    for (const fake::Call& call : fake::State().calls) out.push_back(call.command);
    return out;
  }
  void** BlockOf(const std::string& name) { return runner_->Variables().Block(name); }

  std::unique_ptr<eplhost::Host> host_;
  std::unique_ptr<eplhost::JsonRunner> runner_;
};

TEST_F(ClassVariablesTest, NewConstructsInAHostBlockAndFreeReleasesIt) {
  ASSERT_TRUE(Run({{"new", "a"}})["ok"].get<bool>());
  void** block = BlockOf("a");
  ASSERT_EQ(fake::State().calls.size(), 1u);
  const fake::Call& construct = fake::State().calls[0];
  EXPECT_EQ(construct.command, fake::kStruct);
  EXPECT_EQ(construct.records[0].type, prisk::SDT_PRISK_JSON);
  EXPECT_EQ(construct.records[0].address, block);
  EXPECT_EQ(construct.blockContents[0], nullptr);  // a fresh block holds null
  EXPECT_EQ(host_->Registry().BlockSize(block), sizeof(void*));
  // The data block is the host's own: the audit counts only the library's blocks.
  EXPECT_EQ(Run({{"audit", true}})["live_blocks"], 0);
  EXPECT_EQ(host_->Registry().OwnLiveBlocks(), 1);

  ASSERT_TRUE(Run({{"free", "a"}})["ok"].get<bool>());
  EXPECT_EQ(Commands(), (std::vector<int>{fake::kStruct, fake::kRelease}));
  EXPECT_EQ(fake::State().calls[1].records[0].address, block);
  EXPECT_NE(fake::State().calls[1].blockContents[0], nullptr);  // it still saw the object
  EXPECT_EQ(fake::State().liveObjects, 0);
  EXPECT_EQ(host_->Registry().OwnLiveBlocks(), 0);
  EXPECT_FALSE(Run({{"free", "a"}})["ok"].get<bool>());  // gone
}

TEST_F(ClassVariablesTest, HostConventionCopiesIntoAConstructedDestination) {
  Run({{"new", "a"}});
  Run({{"new", "b"}});
  void* objectA = *BlockOf("a");
  void* objectB = *BlockOf("b");
  fake::State().calls.clear();
  ASSERT_TRUE(Run({{"assign", "b"}, {"from", "a"}})["ok"].get<bool>());
  ASSERT_EQ(Commands(), (std::vector<int>{fake::kCopy}));
  const fake::Call& copy = fake::State().calls[0];
  EXPECT_EQ(copy.count, 2);
  EXPECT_EQ(copy.records[0].address, BlockOf("b"));
  EXPECT_EQ(copy.records[1].address, BlockOf("a"));
  EXPECT_EQ(copy.blockContents[0], objectB);  // the destination's own object
  EXPECT_EQ(copy.blockContents[1], objectA);
  EXPECT_EQ(*BlockOf("a"), objectA);
}

TEST_F(ClassVariablesTest, BlockConventionReleasesThenCopiesTheSourceBlockFirst) {
  runner_->SetCopyConvention(CopyConvention::kBlock);
  Run({{"new", "a"}});
  Run({{"new", "b"}});
  void* objectA = *BlockOf("a");
  fake::State().calls.clear();
  ASSERT_TRUE(Run({{"assign", "b"}, {"from", "a"}})["ok"].get<bool>());
  ASSERT_EQ(Commands(), (std::vector<int>{fake::kRelease, fake::kCopy}));
  EXPECT_EQ(fake::State().calls[0].records[0].address, BlockOf("b"));
  // The copy command finds the source's object in the destination block.
  EXPECT_EQ(fake::State().calls[1].blockContents[0], objectA);
  EXPECT_NE(*BlockOf("b"), objectA);  // and the library gave the destination its own
  EXPECT_EQ(fake::State().liveObjects, 2);
}

TEST_F(ClassVariablesTest, AssignToANewNameConstructsItFirst) {
  Run({{"new", "a"}});
  fake::State().calls.clear();
  ASSERT_TRUE(Run({{"assign", "c"}, {"from", "a"}})["ok"].get<bool>());
  EXPECT_EQ(Commands(), (std::vector<int>{fake::kStruct, fake::kCopy}));
}

TEST_F(ClassVariablesTest, ReturnedObjectsBecomeVariablesTheHostFrees) {
  fake::State().behaviour = [](int command, prisk::HostValue* result, int32_t, prisk::HostValue*) {
    if (command == fake::kNewObject) {
      auto** block = static_cast<void**>(fake::HostAlloc(sizeof(void*)));
      *block = nullptr;
      result->objectBlock = block;
    }
  };
  Json first = Run({{"call", "NewObject"}});
  Json second = Run({{"call", "NewObject"}});
  EXPECT_EQ(first["result"], Json({{"obj", "$1"}}));
  EXPECT_EQ(second["result"], Json({{"obj", "$2"}}));
  // The returned objects' data blocks are the host's now, not the library's to account for.
  EXPECT_EQ(Run({{"audit", true}})["live_blocks"], 0);
  EXPECT_EQ(host_->Registry().OwnLiveBlocks(), 2);
  ASSERT_TRUE(Run({{"free", "$1"}})["ok"].get<bool>());
  EXPECT_EQ(fake::State().calls.back().command, fake::kRelease);

  // A class value without an object: a host block holding null, released after the call.
  ASSERT_TRUE(Run(Json::parse(R"({"call":"Any","args":[{"obj_absent":true}]})"))["ok"].get<bool>());
  const fake::Call& call = fake::State().calls.back();
  EXPECT_EQ(call.records[0].type, prisk::SDT_PRISK_JSON);
  EXPECT_NE(call.records[0].address, nullptr);
  EXPECT_EQ(call.blockContents[0], nullptr);

  runner_->ReleaseAll();
  EXPECT_EQ(Run({{"audit", true}})["live_blocks"], 0);
}

}  // namespace
