// The cache that keeps one mask-definition file during reference
// generation, so that the cycles of one mask file read it once.
#include "blockgen/mask_cache.h"

#include "blockgen/call_name_index.h"
#include "blockgen/mask_marker_index.h"
#include "text/memory.h"
#include "text/text_ops.h"

namespace torvix {

MaskCacheTable MaskFileCache = {0, nullptr};
int RefGenActive = 0;

StatusCode CacheMaskFile(int tag, const char* path, char* text) {
  if (path == nullptr) path = "";
  // 1. One more empty entry; the table stays valid when it cannot grow.
  MaskCacheEntry* entry = GrowByOne(&MaskFileCache.entries, MaskFileCache.count);
  if (entry == nullptr) return STATUS_NO_MEMORY;
  *entry = MaskCacheEntry{0, nullptr, nullptr};
  ++MaskFileCache.count;

  // 2. A copy of the path; without it the new entry stays empty.
  BufferSlot pathCopy;
  if (pathCopy.AllocCopy(path) != STATUS_OK) return STATUS_NO_MEMORY;
  entry->path = pathCopy.Release();

  // 3. Tag and text; the text belongs to the cache from now on.
  entry->tag = tag;
  entry->text = text;
  return STATUS_OK;
}

void ReleaseMaskFileCache() {
  for (int i = 0; i < MaskFileCache.count; ++i) {
    FreeBuffer(&MaskFileCache.entries[i].path);
    FreeBuffer(&MaskFileCache.entries[i].text);
  }
  MaskFileCache.entries = static_cast<MaskCacheEntry*>(FreeMem(MaskFileCache.entries));
  MaskFileCache.count = 0;
  ReleaseMaskMarkerIndex();
  ReleaseCallNameIndex();
}

}  // namespace torvix
