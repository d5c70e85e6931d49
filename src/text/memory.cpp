#include "text/memory.h"

#include <cstdlib>
#include <cstring>

#include "text/block_pool.h"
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
// A kept block is cleared by the C library's memset, called through this
// pointer: knowing that a pool block holds at most 2 KiB, the compiler
// would otherwise put a string-store instruction in place of the call,
// which clears such blocks several times slower than the library's vector
// stores (a tenth of a generation's time).
void* (*const volatile clearBytes)(void*, int, size_t) = std::memset;

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }
void* BytesOf(BlockHeader* header) { return header + 1; }
}  // namespace

void* AllocZeroed(size_t count, size_t size) {
  bool overflow = false;
  size_t bytes = ByteCount(count, size, &overflow);
  if (overflow || NextAllocationFails()) return nullptr;
  // A zero-size request still yields a distinct block, so that callers can
  // tell success from exhaustion.
  size_t wanted = bytes == 0 ? 1 : bytes;
  size_t sizeClass = PoolClassOf(wanted);
  BlockHeader* header = sizeClass != 0 ? TakePooledBlock(sizeClass) : TakeSpareBlock(wanted);
  if (header != nullptr) {
    clearBytes(BytesOf(header), 0, wanted);
  } else {
    size_t made = sizeClass != 0 ? PoolClassBytes(sizeClass) : wanted;
    if (made > static_cast<size_t>(-1) - sizeof(BlockHeader)) return nullptr;
    header = static_cast<BlockHeader*>(std::calloc(sizeof(BlockHeader) + made, 1));
    if (header == nullptr) return nullptr;
    header->sizeClass = sizeClass;
    if (sizeClass == 0) SetBlockBytes(header, made);
  }
  ++liveBlocks;
  return BytesOf(header);
}

bool AllocationRequestAllowed() { return !NextAllocationFails(); }

void* FreeMem(void* block) {
  if (block != nullptr) {
    BlockHeader* header = HeaderOf(block);
    if (!PoolBlock(header)) std::free(header);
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
  if (header->sizeClass != 0 && bytes <= PoolClassBytes(header->sizeClass)) return block;
  if (bytes > static_cast<size_t>(-1) - sizeof(BlockHeader)) return nullptr;
  void* moved = std::realloc(header, sizeof(BlockHeader) + bytes);
  if (moved == nullptr) return nullptr;
  header = static_cast<BlockHeader*>(moved);
  header->sizeClass = 0;  // now of the requested size
  SetBlockBytes(header, bytes);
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
