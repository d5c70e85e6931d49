#include "text/memory.h"

#include <cstdlib>
#include <cstring>

#include "text/acceleration.h"
#include "text/text_ops.h"

namespace torvix {

namespace {
// State of the allocation-failure test seam.
long allocationCount = 0;
long failAt = 0;
bool failAfter = false;
long liveBlocks = 0;

// Returns true when the current allocation request is to fail.
bool NextAllocationFails() {
  ++allocationCount;
  if (failAt == 0) return false;
  if (allocationCount == failAt) return true;
  return failAfter && allocationCount > failAt;
}

// Returns count * size, or 0 with overflow set when it does not fit.
size_t ByteCount(size_t count, size_t size, bool* overflow) {
  *overflow = size != 0 && count > static_cast<size_t>(-1) / size;
  return *overflow ? 0 : count * size;
}
}  // namespace

namespace {
// Every block carries a header in front of the caller's bytes: the size
// class it was made for (1 to kClassCount), or 0 for a block of the
// requested size.  16 bytes keep the caller's bytes aligned as malloc's.
struct BlockHeader {
  size_t sizeClass;
  unsigned char unused[16 - sizeof(size_t)];
};
static_assert(sizeof(BlockHeader) == 16, "the header keeps the alignment");

// The small blocks that work buffers are made of come in these sizes; a
// released one is kept for the next request of its class (at most
// kKeptPerClass of them), so that the many short-lived work buffers of a
// conversion do not each go back to the system heap.
constexpr size_t kClassBytes[] = {64, 128, 256, 512, 1024, 2048};
constexpr int kClassCount = sizeof kClassBytes / sizeof kClassBytes[0];
constexpr int kKeptPerClass = 32;
struct KeptBlocks {
  BlockHeader* first[kClassCount];  // linked through their first bytes
  int count[kClassCount];
};
KeptBlocks kept = {};
// Set once the library is being unloaded: nothing is kept from then on.
bool keepingEnded = false;

// Returns the size class (1 to kClassCount) of a request, or 0 when it is
// larger than the largest class.
size_t ClassOf(size_t bytes) {
  for (int c = 0; c < kClassCount; ++c)
    if (bytes <= kClassBytes[c]) return static_cast<size_t>(c) + 1;
  return 0;
}

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }
void* BytesOf(BlockHeader* header) { return header + 1; }

// Returns a kept block of the class, or null when none is kept.
BlockHeader* TakeKept(size_t sizeClass) {
  BlockHeader*& first = kept.first[sizeClass - 1];
  BlockHeader* header = first;
  if (header == nullptr) return nullptr;
  std::memcpy(&first, BytesOf(header), sizeof first);
  --kept.count[sizeClass - 1];
  return header;
}

// Releases the kept blocks when the library is unloaded (or the program
// ends), so that unloading leaves none of them behind.
struct KeptBlocksRelease {
  ~KeptBlocksRelease() {
    keepingEnded = true;
    for (size_t sizeClass = 1; sizeClass <= static_cast<size_t>(kClassCount); ++sizeClass)
      while (BlockHeader* header = TakeKept(sizeClass)) std::free(header);
  }
};
KeptBlocksRelease keptBlocksRelease;

// Returns true when the block was kept for reuse instead of released.
bool Keep(BlockHeader* header) {
  size_t sizeClass = header->sizeClass;
  if (sizeClass == 0 || !AccelerationEnabled.blockReuse || keepingEnded ||
      kept.count[sizeClass - 1] >= kKeptPerClass)
    return false;
  BlockHeader*& first = kept.first[sizeClass - 1];
  std::memcpy(BytesOf(header), &first, sizeof first);
  first = header;
  ++kept.count[sizeClass - 1];
  return true;
}
}  // namespace

void* AllocZeroed(size_t count, size_t size) {
  bool overflow = false;
  size_t bytes = ByteCount(count, size, &overflow);
  if (overflow || NextAllocationFails()) return nullptr;
  // A zero-size request still yields a distinct block, so that callers can
  // tell success from exhaustion.
  size_t wanted = bytes == 0 ? 1 : bytes;
  size_t sizeClass = AccelerationEnabled.blockReuse ? ClassOf(wanted) : 0;
  BlockHeader* header = sizeClass != 0 ? TakeKept(sizeClass) : nullptr;
  if (header != nullptr) {
    std::memset(BytesOf(header), 0, wanted);
  } else {
    size_t made = sizeClass != 0 ? kClassBytes[sizeClass - 1] : wanted;
    if (made > static_cast<size_t>(-1) - sizeof(BlockHeader)) return nullptr;
    header = static_cast<BlockHeader*>(std::calloc(sizeof(BlockHeader) + made, 1));
    if (header == nullptr) return nullptr;
    header->sizeClass = sizeClass;
  }
  ++liveBlocks;
  return BytesOf(header);
}

void* FreeMem(void* block) {
  if (block != nullptr) {
    BlockHeader* header = HeaderOf(block);
    if (!Keep(header)) std::free(header);
    --liveBlocks;
  }
  return nullptr;
}

void* ResizeMem(void* block, size_t count, size_t size) {
  if (count == 0) return FreeMem(block);
  if (block == nullptr) return AllocZeroed(count, size);
  bool overflow = false;
  size_t bytes = ByteCount(count, size, &overflow);
  if (overflow || bytes == 0 || NextAllocationFails()) return nullptr;
  BlockHeader* header = HeaderOf(block);
  // A block of a size class holds any size up to it.
  if (header->sizeClass != 0 && bytes <= kClassBytes[header->sizeClass - 1]) return block;
  if (bytes > static_cast<size_t>(-1) - sizeof(BlockHeader)) return nullptr;
  void* moved = std::realloc(header, sizeof(BlockHeader) + bytes);
  if (moved == nullptr) return nullptr;
  header = static_cast<BlockHeader*>(moved);
  header->sizeClass = 0;  // now of the requested size
  return BytesOf(header);
}

void* FillMem(void* block, int value, size_t length) {
  if (block != nullptr && length != 0) std::memset(block, value, length);
  return block;
}

StatusCode AllocBuffer(char** slot, size_t capacity) {
  if (slot == nullptr) return STATUS_NO_MEMORY;
  if (capacity == 0) {
    *slot = static_cast<char*>(FreeMem(*slot));
    return STATUS_NO_MEMORY;
  }
  void* buffer = ResizeMem(*slot, capacity, 1);
  if (buffer == nullptr) {
    // A failed resize leaves the old buffer allocated; the slot is emptied
    // all the same, so the old buffer is released here.
    *slot = static_cast<char*>(FreeMem(*slot));
    return STATUS_NO_MEMORY;
  }
  *slot = static_cast<char*>(buffer);
  return STATUS_OK;
}

StatusCode FreeBuffer(char** slot) {
  if (slot != nullptr) *slot = static_cast<char*>(FreeMem(*slot));
  return STATUS_OK;
}

StatusCode BufferSlot::AllocCopy(const char* text) {
  if (Alloc(TextLength(text) + 1) != STATUS_OK) return STATUS_NO_MEMORY;
  CopyText(buffer_, text);
  return STATUS_OK;
}

namespace AllocationFailureSeam {
void FailAt(long k, bool failAllAfter) {
  allocationCount = 0;
  failAt = k;
  failAfter = failAllAfter;
}
long Count() { return allocationCount; }
void Reset() { FailAt(0, false); }
long LiveBlocks() { return liveBlocks; }
}  // namespace AllocationFailureSeam

}  // namespace torvix
