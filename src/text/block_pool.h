// The pool of small blocks: the work buffers of a conversion come in a few
// sizes, and a released one is kept for the next request of its class, so
// that they do not each go back to the system heap.  Every request still
// passes the allocation seam of the memory operations, which alone use
// this pool.
#ifndef TORVIX_TEXT_BLOCK_POOL_H
#define TORVIX_TEXT_BLOCK_POOL_H

#include <cstddef>

namespace torvix {

// Every block carries a header in front of the caller's bytes: the size
// class it was made for (1 to the number of classes), or 0 for a block of
// the requested size.  16 bytes keep the caller's bytes aligned as
// malloc's.
struct BlockHeader {
  size_t sizeClass;
  unsigned char unused[16 - sizeof(size_t)];
};
static_assert(sizeof(BlockHeader) == 16, "the header keeps the alignment");

// Returns the size class of a request of that many bytes, or 0 when the
// pool does not serve it (a block of the requested size is made).
size_t PoolClassOf(size_t bytes);

// Returns the bytes that a block of the size class holds.
size_t PoolClassBytes(size_t sizeClass);

// Returns a kept block of the size class, or null when none is kept.
BlockHeader* TakePooledBlock(size_t sizeClass);

// Returns true when the released block was kept for reuse; false when it
// goes back to the system heap.
bool PoolBlock(BlockHeader* header);

}  // namespace torvix

#endif
