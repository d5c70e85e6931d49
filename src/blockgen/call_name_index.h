// Index of the places where the mask-definition file that MaskFileCache
// holds during reference generation may hold a call name: every "(" of its
// text, filed by the four bytes before it (upper-cased), so that the walk
// of each cycle finds the first line with its call name without searching
// the text between its mask and its OUTPUT block.
#ifndef TORVIX_BLOCKGEN_CALL_NAME_INDEX_H
#define TORVIX_BLOCKGEN_CALL_NAME_INDEX_H

#include <cstddef>

#include "text/status_codes.h"

namespace torvix {

// Returns 0 once text, when it is the held mask-file text, is indexed; 837
// when there is no memory for the index (as for any other buffer of the
// walk).
StatusCode IndexHeldCallNames(const char* text);

// Returns true when the index answers for text and the call name (n bytes,
// ending in "(" and at least four before it); *hit is then the first
// position at or after from, and before limit unless that is null, at which
// the upper-cased text holds the call name, or null.
bool FindIndexedCallName(const char* text, const char* from, const char* limit,
                         const char* callName, size_t n, const char** hit);

// Drops the index; called whenever MaskFileCache is released.
void ReleaseCallNameIndex();

}  // namespace torvix

#endif
