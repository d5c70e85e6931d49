// How the search of a reference file reads its lines, and the scan that
// skips to the first line the search could take for a cycle.
#ifndef TORVIX_REFERENCE_REFERENCE_SCAN_H
#define TORVIX_REFERENCE_REFERENCE_SCAN_H

#include <cstddef>

#include "blockgen/block_assembly.h"

namespace torvix {

// One line of the reference file while it is searched (255 characters; the
// reader skips the rest of a longer line), and its scratch copy.
constexpr size_t kSearchLineCapacity = 256;

// An entry line starts with the first five characters of "iEntry".
inline constexpr char kEntryMarker[] = "iEntr";
constexpr size_t kEntryMarkerLength = 5;
// A stored block opens with a header line that starts ";NCG#" and ends
// with its end line (kBlockEndLine); both are compared ignoring case.
inline constexpr char kBlockOpen[] = ";NCG#";
constexpr size_t kBlockOpenLength = 5;

// Moves *cursor to the line from which the line-by-line search reads the
// cycle's record and sets *iEntry as the lines before it would have; false,
// with *cursor at the text's end, when no line of the text carries the
// cycle's name, so that the search would find nothing.  scratch holds
// kSearchLineCapacity bytes.
bool SkipToNameLine(const char* cycleName, char* scratch, const char** cursor, int* iEntry);

}  // namespace torvix

#endif
