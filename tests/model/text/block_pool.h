// The model keeps no block: every request gets a block of its own size
// from the system heap, and every released block goes back there.  (This
// header takes the place of the library's, whose operations are inline.)
#ifndef TORVIX_TEXT_BLOCK_POOL_H
#define TORVIX_TEXT_BLOCK_POOL_H

#include <cstddef>

namespace torvix {

struct BlockHeader {
  size_t sizeClass;
  unsigned char unused[16 - sizeof(size_t)];
};
static_assert(sizeof(BlockHeader) == 16, "the header keeps the alignment");

inline size_t PoolClassOf(size_t) { return 0; }

inline size_t PoolClassBytes(size_t) { return 0; }

inline BlockHeader* TakePooledBlock(size_t) { return nullptr; }

inline void SetBlockBytes(BlockHeader*, size_t) {}

inline BlockHeader* TakeSpareBlock(size_t) { return nullptr; }

inline bool PoolBlock(BlockHeader*) { return false; }

}  // namespace torvix

#endif
