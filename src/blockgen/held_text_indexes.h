// The speed-ups of the mask walk over the mask-definition file that
// MaskFileCache holds during reference generation: the indexes of its mask
// markers and call names (mask_marker_index, call_name_index).  They hold
// tables, so the walk, which holds none, is handed them: the library's
// cycle call hands in its indexes, and a walk without them (a null pointer)
// searches the text plainly and decides the same.
#ifndef TORVIX_BLOCKGEN_HELD_TEXT_INDEXES_H
#define TORVIX_BLOCKGEN_HELD_TEXT_INDEXES_H

#include <cstddef>

#include "text/status_codes.h"

namespace torvix {

struct HeldTextIndexes {
  // IndexHeldMaskMarkers and FindIndexedMarker.
  StatusCode (*indexMarkers)(const char* text);
  bool (*findMarker)(const char* text, const char* from, const char* marker, const char** hit);
  // IndexHeldCallNames and FindIndexedCallName.
  StatusCode (*indexCallNames)(const char* text);
  bool (*findCallName)(const char* text, const char* from, const char* limit, const char* callName,
                       size_t n, const char** hit);
};

}  // namespace torvix

#endif
