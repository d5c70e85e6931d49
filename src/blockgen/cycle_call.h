// The cycle call line, built from the OUTPUT block of the mask-definition
// file.
#ifndef TORVIX_BLOCKGEN_CYCLE_CALL_H
#define TORVIX_BLOCKGEN_CYCLE_CALL_H

#include <cstddef>

#include "config/cycle_description.h"
#include "text/status_codes.h"

namespace torvix {

// Capacity of a call line, terminator included.
constexpr size_t kCallLineCapacity = 512;

// Call with an empty parameter list: every template parameter empty.
StatusCode BuildEmptyCycleCall(const char* dataRoot, char* callLine, const char* callText,
                               const CycleDescription* description);
// Call with values: cut or filled up to the template's parameter count.
StatusCode BuildValueCycleCall(const char* dataRoot, char* callLine, const char* callText,
                               const CycleDescription* description);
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
