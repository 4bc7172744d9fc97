// The allocation registry: what it counts and how the library's callback reaches it.
#include <gtest/gtest.h>

#include <thread>

#include "allocation_registry.h"

namespace {

using eplhost::AllocationRegistry;

TEST(AllocationRegistryTest, CountsLeaksDoubleFreesAndUnknownFrees) {
  AllocationRegistry registry;
  void* a = registry.Allocate(16, true);  // as the library asks for them
  void* b = registry.Allocate(0, true);   // still a distinct, releasable block
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(registry.BlockSize(a), 16u);
  EXPECT_EQ(static_cast<unsigned char*>(a)[15], 0);  // zero-filled
  EXPECT_EQ(registry.Allocate(-1), nullptr);

  registry.Free(a);
  registry.Free(a);  // double
  int local = 0;
  registry.Free(&local);  // never handed out
  registry.Free(nullptr);

  eplhost::AuditReport report = registry.Report();
  EXPECT_EQ(report.allocs, 2);
  EXPECT_EQ(report.frees, 1);
  EXPECT_EQ(report.doubleFrees, 1);
  EXPECT_EQ(report.unknownFrees, 2);
  EXPECT_EQ(report.BadFrees(), 3);
  EXPECT_EQ(report.liveBlocks, 1);  // b leaked
  EXPECT_TRUE(registry.IsLive(b));
  EXPECT_FALSE(registry.IsLive(a));
}

TEST(AllocationRegistryTest, CallbackServesTheCurrentRegistry) {
  auto callback = &AllocationRegistry::Callback;
  {
    AllocationRegistry first;
    first.MakeCurrent();
    auto block = callback(prisk::NRS_MALLOC, 5, 0);
    ASSERT_NE(block, 0);
    EXPECT_TRUE(first.IsLive(reinterpret_cast<void*>(block)));
    EXPECT_EQ(callback(prisk::NRS_MFREE, static_cast<prisk::HostParam>(block), 0), 0);
    EXPECT_EQ(first.Report().frees, 1);
    // The size travels as a signed 32-bit value.
    EXPECT_EQ(callback(prisk::NRS_MALLOC, 0xFFFFFFFFu, 0), 0);
    EXPECT_EQ(callback(prisk::NRS_RUNTIME_ERR, 0, 0), 0);
    EXPECT_EQ(first.OtherMessages(), 1);

    std::thread([&] { callback(prisk::NRS_MFREE, 0, 0); }).join();
    EXPECT_EQ(first.ForeignThreadCalls(), 1);
  }
  // With no registry current (the last one is gone), the host gives no memory.
  EXPECT_EQ(callback(prisk::NRS_MALLOC, 8, 0), 0);
}

}  // namespace
