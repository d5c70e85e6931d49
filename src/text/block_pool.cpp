// Kept blocks of six size classes, at most 32 of each, linked through
// their first bytes.
#include "text/block_pool.h"

#include <cstdlib>
#include <cstring>

namespace torvix {

namespace {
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

void* BytesOf(BlockHeader* header) { return header + 1; }

// Releases the kept blocks when the library is unloaded (or the program
// ends), so that unloading leaves none of them behind.
struct KeptBlocksRelease {
  ~KeptBlocksRelease() {
    keepingEnded = true;
    for (size_t sizeClass = 1; sizeClass <= static_cast<size_t>(kClassCount); ++sizeClass)
      while (BlockHeader* header = TakePooledBlock(sizeClass)) std::free(header);
  }
};
KeptBlocksRelease keptBlocksRelease;
}  // namespace

size_t PoolClassOf(size_t bytes) {
  for (int c = 0; c < kClassCount; ++c)
    if (bytes <= kClassBytes[c]) return static_cast<size_t>(c) + 1;
  return 0;
}

size_t PoolClassBytes(size_t sizeClass) { return kClassBytes[sizeClass - 1]; }

BlockHeader* TakePooledBlock(size_t sizeClass) {
  BlockHeader*& first = kept.first[sizeClass - 1];
  BlockHeader* header = first;
  if (header == nullptr) return nullptr;
  std::memcpy(&first, BytesOf(header), sizeof first);
  --kept.count[sizeClass - 1];
  return header;
}

bool PoolBlock(BlockHeader* header) {
  size_t sizeClass = header->sizeClass;
  if (sizeClass == 0 || keepingEnded || kept.count[sizeClass - 1] >= kKeptPerClass) return false;
  BlockHeader*& first = kept.first[sizeClass - 1];
  std::memcpy(BytesOf(header), &first, sizeof first);
  first = header;
  ++kept.count[sizeClass - 1];
  return true;
}

}  // namespace torvix
