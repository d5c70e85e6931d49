// The model keeps no block: every request gets a block of its own size
// from the system heap, and every released block goes back there.
#include "text/block_pool.h"

namespace torvix {

size_t PoolClassOf(size_t) { return 0; }

size_t PoolClassBytes(size_t) { return 0; }

BlockHeader* TakePooledBlock(size_t) { return nullptr; }

bool PoolBlock(BlockHeader*) { return false; }

}  // namespace torvix
