// The host frame: notify entry, host calls, result builders, output texts and any-type readers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "host/command_guard.h"
#include "host/descriptor.h"
#include "host/host_calls.h"
#include "host/notify.h"

namespace {

using namespace prisk;

// A host callback that records every request and allocates from the C heap.
struct FakeHost {
  std::vector<int32_t> messages;
  // Blocks handed out and not yet freed, with the size requested for each.
  std::map<void*, int32_t> live;
  std::vector<void*> freed;
  int badFrees = 0;
  bool failAllocations = false;
};
// The callback takes no context argument, so it finds the current test's recorder here. It must be
// set for as long as the callback is registered.
FakeHost* g_host = nullptr;

HostWord PRISK_STDCALL FakeCallback(int32_t message, HostParam first, HostParam /*second*/) {
  g_host->messages.push_back(message);
  if (message == NRS_MALLOC) {
    // The request is already recorded at this point; only the answer is 0, as from a host out of
    // memory.
    if (g_host->failAllocations) return 0;
    void* block = std::malloc(first);
    g_host->live[block] = static_cast<int32_t>(first);
    return reinterpret_cast<HostWord>(block);
  }
  if (message == NRS_MFREE) {
    void* block = reinterpret_cast<void*>(first);
    g_host->freed.push_back(block);
    // Nothing to erase means the block did not come from this host or was released before.
    if (g_host->live.erase(block) == 0) ++g_host->badFrees;
    std::free(block);
  }
  return 0;
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_host = &host_;
    ASSERT_EQ(
        ProcessNotifyLib(NL_SYS_NOTIFY_FUNCTION, reinterpret_cast<HostParam>(&FakeCallback), 0), 0);
  }
  void TearDown() override {
    // Built results belong to the host, and most tests leave them allocated, so the fixture
    // releases what is still live.
    for (auto& [block, size] : host_.live) std::free(block);
    SetHostCallback(nullptr);
    g_host = nullptr;
  }
  // Looks up the size that was requested, not one stored in the block. at() throws for a pointer
  // this host did not allocate, which fails the test.
  int32_t SizeOf(const void* block) { return host_.live.at(const_cast<void*>(block)); }
  FakeHost host_;
};

TEST_F(FrameTest, NotifyAnswersStaticLinkingRequestsAndRejectsOthers) {
  auto names = reinterpret_cast<const char* const*>(ProcessNotifyLib(NL_GET_CMD_FUNC_NAMES, 0, 0));
  // Compares addresses: the answer is the very table, not a copy of it.
  EXPECT_EQ(names, CommandFunctionNames());
  EXPECT_STREQ(reinterpret_cast<const char*>(ProcessNotifyLib(NL_GET_NOTIFY_LIB_FUNC_NAME, 0, 0)),
               "PriskHttp_ProcessNotifyLib");
  auto deps = reinterpret_cast<const char*>(ProcessNotifyLib(NL_GET_DEPENDENT_LIBS, 0, 0));
  ASSERT_NE(deps, nullptr);
  EXPECT_EQ(deps[0], '\0');
  for (int32_t message : {0, 2, 13, 17, 2024, -1}) EXPECT_EQ(ProcessNotifyLib(message, 0, 0), -1);
  // Also covers the registration in SetUp, which must not call back either.
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(FrameTest, WithoutCallbackNothingIsCalledAndBuildersGiveNull) {
  SetHostCallback(nullptr);
  EXPECT_EQ(CallHost(NRS_MALLOC, 16, 0), 0);
  EXPECT_EQ(MakeHostText("abc"), nullptr);
  EXPECT_EQ(MakeHostBytes("abc", 3), nullptr);
  EXPECT_EQ(MakeHostArray(0), nullptr);
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(FrameTest, TextBuilders) {
  EXPECT_EQ(MakeHostText(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(MakeHostText(""), nullptr);
  EXPECT_TRUE(host_.messages.empty()) << "empty texts allocate nothing";

  HostText a = MakeHostText("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(SizeOf(a), 2);
  EXPECT_EQ(std::memcmp(a, "a", 2), 0);

  EXPECT_EQ(MakeHostTextN("abc", 0), nullptr);
  EXPECT_EQ(MakeHostTextN(nullptr, 3), nullptr);
  EXPECT_EQ(MakeHostTextN("abc", -1), nullptr);
  // The explicit length carries the embedded NUL along, and a terminator is added: 3 + 1 = 4
  // bytes. Read as a C string, the same block ends after "a".
  HostText withNul = MakeHostTextN("a\0b", 3);
  ASSERT_NE(withNul, nullptr);
  EXPECT_EQ(SizeOf(withNul), 4);
  EXPECT_EQ(std::memcmp(withNul, "a\0b\0", 4), 0);
  EXPECT_STREQ(withNul, "a");
}

TEST_F(FrameTest, ByteSetAndArrayBuilders) {
  EXPECT_EQ(MakeHostBytes("abc", 0), nullptr);
  EXPECT_EQ(MakeHostBytes("abc", -4), nullptr);
  EXPECT_EQ(MakeHostBytes(nullptr, 3), nullptr);
  HostBytes* five = MakeHostBytes("12345", 5);
  ASSERT_NE(five, nullptr);
  // Two 4-byte header fields and 5 data bytes make 13; a byte set has no terminator.
  EXPECT_EQ(SizeOf(five), 13);
  EXPECT_EQ(five->dimensions, 1);
  EXPECT_EQ(five->length, 5);
  EXPECT_EQ(std::memcmp(five->data, "12345", 5), 0);

  // Unlike a text or byte set of length 0, an empty array is a real block holding just its header.
  HostArray* empty = MakeHostArray(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SizeOf(empty), 8);
  EXPECT_EQ(empty->dimensions, 1);
  EXPECT_EQ(empty->count, 0);
  HostArray* three = MakeHostArray(3);
  ASSERT_NE(three, nullptr);
  // Elements are pointer-sized slots, so three take 8 + 12 = 20 bytes in a 32-bit build and 8 + 24
  // = 32 in a 64-bit one.
  EXPECT_EQ(SizeOf(three), static_cast<int32_t>(8 + 3 * sizeof(uintptr_t)));
  EXPECT_EQ(three->count, 3);
}

TEST_F(FrameTest, FailedAllocationWritesNothing) {
  // The builders must test the answer before filling in a header or text, or they would write
  // through null here.
  host_.failAllocations = true;
  EXPECT_EQ(MakeHostText("abc"), nullptr);
  EXPECT_EQ(MakeHostBytes("abc", 3), nullptr);
  EXPECT_EQ(MakeHostArray(2), nullptr);
}

TEST_F(FrameTest, SetOutputText) {
  HostValue omitted{};
  SetOutputText(omitted, "x");
  EXPECT_TRUE(host_.messages.empty()) << "an omitted variable gets no host call at all";

  char* slot = nullptr;
  HostValue variable{};
  // The value holds the address of the host's variable, not its text, so the call can replace the
  // pointer in slot.
  variable.textVariable = &slot;
  variable.type = SDT_TEXT;
  SetOutputText(variable, "old");
  ASSERT_NE(slot, nullptr);
  EXPECT_STREQ(slot, "old");
  char* old = slot;
  SetOutputText(variable, "new");
  // Exactly one block: the first call found slot null and had nothing to release.
  EXPECT_EQ(host_.freed, std::vector<void*>{old}) << "the replaced text is released";
  EXPECT_STREQ(slot, "new");
  SetOutputText(variable, "");
  // The empty text is stored as null. "new" has been released as well, so no block stays live.
  EXPECT_EQ(slot, nullptr);
  EXPECT_TRUE(host_.live.empty());
  EXPECT_EQ(host_.badFrees, 0);
}

TEST_F(FrameTest, ReadTextOrBytes) {
  char text[] = "abc";
  HostValue textArg{};
  textArg.text = text;
  textArg.type = SDT_TEXT;
  auto got = ReadTextOrBytes(textArg);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->length, 3);
  // The result points into the caller's memory without copying, so it is valid only as long as the
  // argument is.
  EXPECT_EQ(got->data, reinterpret_cast<const uint8_t*>(text));

  HostValue nullText{};
  nullText.type = SDT_TEXT;
  EXPECT_FALSE(ReadTextOrBytes(nullText).has_value());

  // A byte set laid out by hand in little-endian order: dimension count 1, length 2, then the
  // data. The alignment is needed because the header is read as 32-bit integers.
  alignas(4) uint8_t bin[12] = {1, 0, 0, 0, 2, 0, 0, 0, 'x', 'y'};
  HostValue binArg{};
  binArg.bytes = reinterpret_cast<HostBytes*>(bin);
  binArg.type = SDT_BIN;
  got = ReadTextOrBytes(binArg);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->length, 2);
  EXPECT_EQ(got->data[1], 'y');

  bin[4] = 0;  // length 0
  EXPECT_FALSE(ReadTextOrBytes(binArg).has_value());
  HostValue intArg{};
  intArg.intValue = 5;
  intArg.type = SDT_INT;
  EXPECT_FALSE(ReadTextOrBytes(intArg).has_value());
  HostValue omitted{};
  EXPECT_FALSE(ReadTextOrBytes(omitted).has_value());
}

TEST_F(FrameTest, GuardTurnsAnyFailureIntoTheEmptyResult) {
  HostValue result{};
  // Starting from all bits set shows that the full 64-bit field is cleared, not just its lower
  // half.
  result.int64Value = -1;
  RunGuarded(&result, [] { throw std::bad_alloc(); });
  EXPECT_EQ(result.int64Value, 0);
  result.int64Value = -1;
  // An int is not derived from std::exception, so only a catch-all handler stops it.
  RunGuarded(&result, [] { throw 42; });
  EXPECT_EQ(result.int64Value, 0);
  // Without an exception, what the body wrote stays in the result.
  RunGuarded(&result, [&] { result.intValue = 7; });
  EXPECT_EQ(result.intValue, 7);
}

}  // namespace
