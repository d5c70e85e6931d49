// The mask walk of the reference model: every line of the mask file goes
// to the DEF count until the count is done, as the rule reads.
#include "blockgen/marker_search.h"

namespace torvix {

StatusCode StartMarkerSearch(MarkerSearch* search, const CycleDescription*, const char* text,
                             bool folded, size_t lineCapacity, char*) {
  search->text = text;
  search->folded = folded;
  search->lineCapacity = lineCapacity;
  return STATUS_OK;
}

const char* NextMarkerLine(const MarkerSearch*, const char* cursor) { return cursor; }

bool MayHoldMaskDefinition(const MarkerSearch*, const char*) { return true; }

}  // namespace torvix
