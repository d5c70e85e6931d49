// Index of the mask markers of the mask-definition file that MaskFileCache
// holds during reference generation: the position of every "//M(" in its
// text, so that the search for one mask's marker compares only there
// instead of searching the text from its top for every cycle.
#ifndef TORVIX_BLOCKGEN_MASK_MARKER_INDEX_H
#define TORVIX_BLOCKGEN_MASK_MARKER_INDEX_H

#include "blockgen/def_count.h"
#include "text/status_codes.h"

namespace torvix {

// Returns 0 once text, when it is the held mask-file text, is indexed; 837 when there is no memory
// for the index (as for any other buffer of the walk).
StatusCode IndexHeldMaskMarkers(const char* text);

// Returns true when the index answers for text (indexed before); *hit is
// then the first position at or after from where text holds marker (which
// begins with kMaskMarkerStart), as a plain search would find it, or null.
bool FindIndexedMarker(const char* text, const char* from, const char* marker, const char** hit);

// Drops the index; called whenever MaskFileCache is released.
void ReleaseMaskMarkerIndex();

}  // namespace torvix

#endif
