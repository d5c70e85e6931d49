// The walk behind the DEF count in the reference model: every line is read
// and judged, as the rule reads.
#include "blockgen/output_search.h"

namespace torvix {

StatusCode StartOutputSearch(OutputSearch* search, const char*, bool, const char*, const char*,
                             const char*, size_t) {
  search->plain = true;
  return STATUS_OK;
}

Lookahead LookAhead(const OutputSearch*, const char*) { return Lookahead{}; }

const char* NextBlockLine(const OutputSearch*, const char* cursor) { return cursor; }

// Never asked: the walk reads every line, so no search passes a header by.
const char* FirstHeaderLine(const OutputSearch*, const char*, const char*) { return nullptr; }

}  // namespace torvix
