// The mask-definition file that the empty call keeps while a reference
// file is generated.
#ifndef TORVIX_BLOCKGEN_MASK_CACHE_H
#define TORVIX_BLOCKGEN_MASK_CACHE_H

#include "text/status_codes.h"

namespace torvix {

// The mask-definition file kept during reference generation.
struct MaskCacheEntry {
  int tag;     // always 0
  char* path;  // heap text
  char* text;  // heap text as read by ReadWholeFile
};
struct MaskCacheTable {
  int count;
  MaskCacheEntry* entries;
};
// Empty at load; holds at most the file of the last empty call while
// RefGenActive is set, until ReleaseMaskFileCache.
extern MaskCacheTable MaskFileCache;
// Set by the reference generation while it runs: the empty call then keeps
// its mask-definition file in MaskFileCache for the next cycle.
extern int RefGenActive;

// Appends one entry holding tag, a copy of path and text itself (owned by
// the cache from then on); 0 or 837.
StatusCode CacheMaskFile(int tag, const char* path, char* text);
void ReleaseMaskFileCache();

}  // namespace torvix

#endif
