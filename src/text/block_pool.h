// The pool of small blocks: the work buffers of a conversion come in a few
// sizes, and a released one is kept for the next request of its class, so
// that they do not each go back to the system heap.  Every request still
// passes the allocation seam of the memory operations, which alone use
// this pool.  The operations are inline: they run for every allocation and
// release.
#ifndef TORVIX_TEXT_BLOCK_POOL_H
#define TORVIX_TEXT_BLOCK_POOL_H

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace torvix {

// Every block carries a header in front of the caller's bytes: the size
// class it was made for (1 to kPoolClassCount), or 0 for a block of the
// requested size.  16 bytes keep the caller's bytes aligned as malloc's.
struct BlockHeader {
  size_t sizeClass;
  unsigned char unused[16 - sizeof(size_t)];
};
static_assert(sizeof(BlockHeader) == 16, "the header keeps the alignment");

// The classes, and how many blocks of each are kept at most.
inline constexpr size_t kPoolClassBytes[] = {64, 128, 256, 512, 1024, 2048};
inline constexpr int kPoolClassCount = sizeof kPoolClassBytes / sizeof kPoolClassBytes[0];
inline constexpr int kKeptPerClass = 32;

// One large block is kept too when released, for the next request of
// about its size: a whole file's text, which every call reads anew.  The
// system heap gives a block of that size back to the system at once, and
// a new one comes with pages the system must fill before they can be
// written (under wine several hundred microseconds for a text of a
// megabyte, more than reading the file).  Smaller blocks come from the
// heap's own lists; larger ones are not held between calls.
inline constexpr size_t kSpareMinimumBytes = 64 * 1024;
inline constexpr size_t kSpareMaximumBytes = 64 * 1024 * 1024;

// The kept blocks of each class, linked through their first bytes, and the
// kept large block (block_pool.cpp; it releases them when the library is
// unloaded, after which nothing is kept).
struct KeptBlocks {
  BlockHeader* first[kPoolClassCount];
  int count[kPoolClassCount];
  BlockHeader* spare;
  bool ended;
};
extern KeptBlocks KeptBlockPool;

// Returns the size class of a request of that many bytes, or 0 when the
// pool does not serve it (a block of the requested size is made).
inline size_t PoolClassOf(size_t bytes) {
  for (int c = 0; c < kPoolClassCount; ++c)
    if (bytes <= kPoolClassBytes[c]) return static_cast<size_t>(c) + 1;
  return 0;
}

// Returns the bytes that a block of the size class holds.
inline size_t PoolClassBytes(size_t sizeClass) { return kPoolClassBytes[sizeClass - 1]; }

// Returns a kept block of the size class, or null when none is kept.
inline BlockHeader* TakePooledBlock(size_t sizeClass) {
  BlockHeader*& first = KeptBlockPool.first[sizeClass - 1];
  BlockHeader* header = first;
  if (header == nullptr) return nullptr;
  std::memcpy(&first, static_cast<void*>(header + 1), sizeof first);
  --KeptBlockPool.count[sizeClass - 1];
  return header;
}

// The bytes that a block made for its requested size (class 0) holds,
// noted in its header.
static_assert(sizeof(size_t) <= sizeof(BlockHeader::unused), "the size fits the header");
inline void SetBlockBytes(BlockHeader* header, size_t bytes) {
  std::memcpy(header->unused, &bytes, sizeof bytes);
}
inline size_t BlockBytes(const BlockHeader* header) {
  size_t bytes = 0;
  std::memcpy(&bytes, header->unused, sizeof bytes);
  return bytes;
}

// Returns the kept large block when it holds bytes and is less than twice
// that size, or null.
inline BlockHeader* TakeSpareBlock(size_t bytes) {
  BlockHeader* spare = KeptBlockPool.spare;
  if (spare == nullptr || BlockBytes(spare) < bytes || BlockBytes(spare) / 2 >= bytes)
    return nullptr;
  KeptBlockPool.spare = nullptr;
  return spare;
}

// Returns true when the released large block was kept (the larger of it
// and the one kept before, which goes back to the system heap).
inline bool KeepSpareBlock(BlockHeader* header) {
  const size_t bytes = BlockBytes(header);
  if (KeptBlockPool.ended || bytes < kSpareMinimumBytes || bytes > kSpareMaximumBytes) return false;
  BlockHeader* kept = KeptBlockPool.spare;
  if (kept != nullptr && BlockBytes(kept) >= bytes) return false;
  std::free(kept);
  KeptBlockPool.spare = header;
  return true;
}

// Returns true when the released block was kept for reuse; false when it
// goes back to the system heap.
inline bool PoolBlock(BlockHeader* header) {
  size_t sizeClass = header->sizeClass;
  if (sizeClass == 0) return KeepSpareBlock(header);
  if (KeptBlockPool.ended || KeptBlockPool.count[sizeClass - 1] >= kKeptPerClass) return false;
  BlockHeader*& first = KeptBlockPool.first[sizeClass - 1];
  std::memcpy(static_cast<void*>(header + 1), &first, sizeof first);
  first = header;
  ++KeptBlockPool.count[sizeClass - 1];
  return true;
}

}  // namespace torvix

#endif
