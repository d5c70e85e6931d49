// The kept blocks, and their release when the library is unloaded (or the
// program ends), so that unloading leaves none of them behind.
#include "text/block_pool.h"

#include <cstdlib>

namespace torvix {

KeptBlocks KeptBlockPool = {};

namespace {
struct KeptBlocksRelease {
  ~KeptBlocksRelease() {
    KeptBlockPool.ended = true;
    for (size_t sizeClass = 1; sizeClass <= static_cast<size_t>(kPoolClassCount); ++sizeClass)
      while (BlockHeader* header = TakePooledBlock(sizeClass)) std::free(header);
    std::free(KeptBlockPool.spare);
    KeptBlockPool.spare = nullptr;
  }
};
KeptBlocksRelease keptBlocksRelease;
}  // namespace

}  // namespace torvix
