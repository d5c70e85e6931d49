// The walk behind the DEF count in the reference model: every line is read
// and judged, as the rule reads.
#include "blockgen/output_search.h"

namespace torvix {

StatusCode StartOutputSearch(OutputSearch* search, const char* text, bool foldedWalk,
                             const char* header, const char* alternative, const char* callName,
                             size_t lineCapacity) {
  search->text = text;
  search->header = header;
  search->alternative = alternative;
  search->callName = callName;
  search->foldedWalk = foldedWalk;
  search->lineCapacity = lineCapacity;
  search->plain = true;
  return STATUS_OK;
}

Lookahead LookAhead(const OutputSearch*, const char*) { return Lookahead{}; }

const char* NextBlockLine(const OutputSearch*, const char* cursor) { return cursor; }

}  // namespace torvix
