// Heap memory of the library: every allocation goes through these
// operations, so that running out of memory becomes STATUS_NO_MEMORY and
// can be provoked on purpose (see AllocationFailureSeam).
#ifndef TORVIX_TEXT_MEMORY_H
#define TORVIX_TEXT_MEMORY_H

#include <cstddef>

#include "text/status_codes.h"

namespace torvix {

// Zero bytes that follow every text the library reads whole or hands out,
// beyond its terminator.
constexpr size_t kTextSpare = 10;

// Returns a new block of count * size zero bytes, or null when no memory is
// left (also when count * size overflows).
void* AllocZeroed(size_t count, size_t size);

// Releases the block if there is one; returns null.
void* FreeMem(void* block);

// Resizes block to count * size bytes (count 0 releases it and returns
// null; no block allocates a zeroed one).  Bytes added at the end are not
// zeroed.  Returns null when no memory is left; block is then untouched.
void* ResizeMem(void* block, size_t count, size_t size);

// Grows the table *entries of count entries by one entry at its end and
// returns that entry, its bytes not yet set; null when no memory is left,
// with the table as it was.  The caller counts the entry.
template <typename Entry>
Entry* GrowByOne(Entry** entries, int count) {
  void* grown = ResizeMem(*entries, static_cast<size_t>(count) + 1, sizeof(Entry));
  if (grown == nullptr) return nullptr;
  *entries = static_cast<Entry*>(grown);
  return *entries + count;
}

// Sets length bytes of block to value; returns block.
void* FillMem(void* block, int value, size_t length);

// Puts ResizeMem(*slot, capacity, 1) into the slot: 0 when the slot then
// holds a buffer, else STATUS_NO_MEMORY with the slot null.  Capacity 0
// releases the slot's buffer and gives STATUS_NO_MEMORY.
StatusCode AllocBuffer(char** slot, size_t capacity);

// Releases the slot's buffer if any and empties the slot; returns 0.
StatusCode FreeBuffer(char** slot);

// A slot that releases its buffer when it goes out of scope.
class BufferSlot {
 public:
  BufferSlot() = default;
  ~BufferSlot() { FreeBuffer(&buffer_); }
  BufferSlot(const BufferSlot&) = delete;
  BufferSlot& operator=(const BufferSlot&) = delete;

  // AllocBuffer on this slot.
  StatusCode Alloc(size_t capacity) { return AllocBuffer(&buffer_, capacity); }
  // Fills this empty slot with a copy of text, just large enough; 0 or
  // STATUS_NO_MEMORY.
  StatusCode AllocCopy(const char* text);
  char* get() const { return buffer_; }
  char** slot() { return &buffer_; }
  // Hands the buffer to the caller; the slot is empty afterwards.
  char* Release() {
    char* b = buffer_;
    buffer_ = nullptr;
    return b;
  }

 private:
  char* buffer_ = nullptr;
};

// Returns true when an allocation that the platform makes for the library
// (the wide result of VbCycleForWizard) may be requested; it counts as one
// request of the allocation seam, so that it can be made to fail as well.
bool AllocationRequestAllowed();

// Test seam: makes allocation requests fail on purpose.  Every request of
// AllocZeroed and ResizeMem (except releases) counts as one allocation.
namespace AllocationFailureSeam {
// Fails the k-th allocation from now on (1 = the next one) and every later
// one while failAllAfter is set; k 0 switches failing off.
void FailAt(long k, bool failAllAfter = false);
// Number of allocation requests since the last FailAt or Reset.
long Count();
// Switches failing off and resets the count.
void Reset();
// Number of blocks currently allocated through these operations.
long LiveBlocks();
}  // namespace AllocationFailureSeam

// Returns true once the table *items (*capacity entries, count of them in
// use) has room for one more entry: it is grown to first entries, then to
// twice its capacity.  False when memory runs out; the table stays as it
// was.
template <typename T>
bool ReserveTableEntry(T** items, int* capacity, int count, int first) {
  if (count < *capacity) return true;
  const int grown = *capacity == 0 ? first : *capacity * 2;
  void* resized = ResizeMem(*items, static_cast<size_t>(grown), sizeof(T));
  if (resized == nullptr) return false;
  *items = static_cast<T*>(resized);
  *capacity = grown;
  return true;
}

}  // namespace torvix

#endif
