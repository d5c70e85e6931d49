#include "text/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace torvix {
namespace {

TEST(AllocBuffer, ZeroFilledBufferOrNoMemory) {
  char* slot = nullptr;
  ASSERT_EQ(AllocBuffer(&slot, 512), STATUS_OK);
  ASSERT_NE(slot, nullptr);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(slot[i], 0) << i;
  // The slot still holds the first buffer here. A size of zero is reported as no memory and
  // empties the slot, and freeing an empty slot afterwards still succeeds.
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

TEST(AllocBuffer, FailedRegrowthReleasesTheOldBuffer) {
  long baseline = AllocationFailureSeam::LiveBlocks();
  char* slot = nullptr;
  ASSERT_EQ(AllocBuffer(&slot, 16), STATUS_OK);
  AllocationFailureSeam::FailAt(1);
  // Unlike a failed ResizeMem, this gives up the old buffer as well, so its contents must not be
  // needed any more.
  EXPECT_EQ(AllocBuffer(&slot, 64), STATUS_NO_MEMORY);
  AllocationFailureSeam::Reset();
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline);
}

TEST(ResizeMem, ReleasesAllocatesAndKeepsContents) {
  long baseline = AllocationFailureSeam::LiveBlocks();
  // No block: a new zero-filled one.
  char* block = static_cast<char*>(ResizeMem(nullptr, 8, 2));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(block[i], 0) << i;
  std::memcpy(block, "abcdefghijklmno", 16);
  // Growing keeps the contents.
  block = static_cast<char*>(ResizeMem(block, 4096, 1));
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block, "abcdefghijklmno");
  // A failed resize leaves the block allocated and unchanged.
  AllocationFailureSeam::FailAt(1);
  // The result is not assigned to block, because on failure the old block is still owned and its
  // only pointer would be lost.
  EXPECT_EQ(ResizeMem(block, 8192, 1), nullptr);
  AllocationFailureSeam::Reset();
  EXPECT_STREQ(block, "abcdefghijklmno");
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline + 1);
  // Count 0 releases it.
  EXPECT_EQ(ResizeMem(block, 0, 1), nullptr);
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline);
}

// Released blocks are kept for later requests (small ones by size class,
// one large one for a request of about its size).  Whatever was kept, a
// request gets a zero-filled block that holds all it asked for: each row
// makes a block, resizes it to the first size when that differs, fills and
// releases it, then asks for the second size, every byte of which must
// read zero and take a write.
TEST(AllocZeroed, AReleasedBlockComesBackZeroFilledAndLargeEnough) {
  struct Row {
    size_t made, first, second;
  };
  const Row rows[] = {
      {512, 512, 512},
      {512, 512, 300},
      {1 << 20, 1 << 20, 1 << 20},
      {1 << 20, 1 << 20, 600 << 10},
      {1 << 20, 1 << 20, 1536 << 10},
      {16, 1 << 20, 1 << 20},
      {1 << 20, 100 << 10, 1 << 20},
      {200 << 10, 200 << 10, 100 << 10},
      {64 << 10, 64 << 10, 64 << 10},
  };
  long baseline = AllocationFailureSeam::LiveBlocks();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.made) + " as " + std::to_string(row.first) + " then " +
                 std::to_string(row.second));
    char* block = static_cast<char*>(AllocZeroed(row.made, 1));
    if (row.first != row.made) block = static_cast<char*>(ResizeMem(block, row.first, 1));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, row.first);
    FreeMem(block);
    block = static_cast<char*>(AllocZeroed(row.second, 1));
    ASSERT_NE(block, nullptr);
    size_t nonZero = 0;
    for (size_t i = 0; i < row.second; ++i) nonZero += block[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    std::memset(block, 0xCD, row.second);
    FreeMem(block);
  }
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline);
}

TEST(AllocZeroed, OverflowingSizeIsNoMemory) {
  // The product exceeds SIZE_MAX and would wrap around to 2, so an unchecked multiplication would
  // hand out a block of two bytes for this huge request.
  EXPECT_EQ(AllocZeroed(SIZE_MAX / 2 + 2, 2), nullptr);
  EXPECT_EQ(FreeMem(nullptr), nullptr);
}

TEST(AllocationFailureSeam, FailsTheKthRequestOrAllFromIt) {
  AllocationFailureSeam::FailAt(2);
  void* first = AllocZeroed(1, 1);
  void* second = AllocZeroed(1, 1);
  void* third = AllocZeroed(1, 1);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(AllocationFailureSeam::Count(), 3);
  FreeMem(first);
  FreeMem(third);

  // With true, every request from the second on fails, and a resize counts as a request too. The
  // block in first survives its failed resize and is freed after the reset.
  AllocationFailureSeam::FailAt(2, true);
  first = AllocZeroed(1, 1);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(AllocZeroed(1, 1), nullptr);
  EXPECT_EQ(ResizeMem(first, 2, 1), nullptr);
  AllocationFailureSeam::Reset();
  FreeMem(first);
}

TEST(BufferSlot, ReleasesOnScopeExitUnlessHandedOut) {
  long baseline = AllocationFailureSeam::LiveBlocks();
  {
    BufferSlot slot;
    ASSERT_EQ(slot.Alloc(260), STATUS_OK);
    EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline + 1);
  }
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline);
  char* kept = nullptr;
  {
    BufferSlot slot;
    ASSERT_EQ(slot.Alloc(64), STATUS_OK);
    // Release passes ownership to the caller and empties the slot, so the end of the scope frees
    // nothing and kept needs its own FreeMem.
    kept = slot.Release();
    EXPECT_EQ(slot.get(), nullptr);
  }
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline + 1);
  FreeMem(kept);
  EXPECT_EQ(AllocationFailureSeam::LiveBlocks(), baseline);
}

}  // namespace
}  // namespace torvix
