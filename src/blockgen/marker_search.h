// The mask walk's search for the cycle's mask marker: until the DEF count
// is done, lines without the marker give nothing, so the walk goes
// straight to the next line that holds it.
#ifndef TORVIX_BLOCKGEN_MARKER_SEARCH_H
#define TORVIX_BLOCKGEN_MARKER_SEARCH_H

#include <cstddef>

#include "blockgen/held_text_indexes.h"
#include "config/cycle_description.h"
#include "text/memory.h"
#include "text/status_codes.h"

namespace torvix {

// The marker looked for and how: in the text as it stands (empty
// variant) or in the text upper-cased (value variant).
struct MarkerSearch {
  BufferSlot buffer;             // holds the marker
  const char* marker = nullptr;  // null: every line is offered to the count
  const char* text = nullptr;    // the mask-file text searched
  bool folded = false;
  size_t lineCapacity = 0;                // a line of the walk keeps this many bytes minus one
  const HeldTextIndexes* held = nullptr;  // the held file's indexes; null: plain search
};

// Returns 0 once search is ready for text: the marker of description's
// Mname built (scratch, of kMaskMarkerScratchCapacity bytes, serves while
// it is), and the marker positions of a held mask file indexed (through
// search->held, set before); 837 when a buffer cannot be had.
StatusCode StartMarkerSearch(MarkerSearch* search, const CycleDescription* description,
                             const char* text, bool folded, size_t lineCapacity, char* scratch);

// Returns the start of the first line at or after cursor (a line start)
// whose first lineCapacity - 1 bytes hold the marker as the walk sees it,
// or the end of the text when no line does.  The lines passed over hold
// no marker, so the walk would only have read them.
const char* NextMarkerLine(const MarkerSearch* search, const char* cursor);

// Returns true when the line, as the walk has read it, may hold the mask
// definition and so goes to the DEF count.
bool MayHoldMaskDefinition(const MarkerSearch* search, const char* line);

}  // namespace torvix

#endif
