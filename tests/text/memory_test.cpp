#include "text/memory.h"

#include <gtest/gtest.h>

namespace torvix {
namespace {

TEST(AllocBuffer, ZeroFilledBufferOrNoMemory) {
  char* slot = nullptr;
  ASSERT_EQ(AllocBuffer(&slot, 512), STATUS_OK);
  ASSERT_NE(slot, nullptr);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(slot[i], 0) << i;
  EXPECT_EQ(AllocBuffer(&slot, 0), STATUS_NO_MEMORY);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(FreeBuffer(&slot), STATUS_OK);
  EXPECT_EQ(slot, nullptr);
}

TEST(AllocBuffer, FailedAllocationLeavesSlotEmpty) {
  AllocationFailureSeam::FailAt(1);
  char* slot = nullptr;
  EXPECT_EQ(AllocBuffer(&slot, 64), STATUS_NO_MEMORY);
  EXPECT_EQ(slot, nullptr);
  AllocationFailureSeam::Reset();
}

}  // namespace
}  // namespace torvix
