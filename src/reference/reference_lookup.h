// Conversion from a reference file.
#ifndef TORVIX_REFERENCE_REFERENCE_LOOKUP_H
#define TORVIX_REFERENCE_REFERENCE_LOOKUP_H

#include <cstddef>

#include "blockgen/block_assembly.h"
#include "text/status_codes.h"

namespace torvix {

// Takes the stored block of cycleName from the reference file and merges
// the values of callText (which it may change) into its call line.  On
// success *result receives a new heap text, *iEntry the stored entry value
// and *lineCount grows by the block's line count (it is never reset).  0;
// 837 (also when there is no memory for the file's text); 1003 for a null
// argument; STATUS_DESCRIPTION_FAULTY when the file
// cannot be read or holds no usable block for the cycle (also a stored
// block over 2047 bytes or with a line over 255 characters);
// STATUS_TEXT_TOO_LONG when the merged call line would exceed 511
// characters or the result block 2047 bytes.
StatusCode ConvertFromReference(const char* refFile, char* callText, const char* cycleName,
                                char** result, int* iEntry, int* lineCount);
// Capacity of the stored block that FindReferenceBlock fills, terminator
// included.
constexpr size_t kReferenceBlockCapacity = kBlockCapacity;

// Locates the stored block of cycleName from *cursor on into block
// (capacity kReferenceBlockCapacity) and sets *iEntry to its entry value
// (0, with block left empty, when the cycle has no usable block).  It
// skips to the cycle's first line without reading the lines before it one
// by one; status, entry value, block and cursor are those of the
// line-by-line search.  0; 837 when its
// line buffers cannot be had; STATUS_DESCRIPTION_FAULTY (with *iEntry 0) when the
// cycle's record does not fit the block buffer or holds a line longer than
// the 255 characters of the search line.  An empty cycleName is in no file.
StatusCode FindReferenceBlock(const char* cycleName, char* block, const char** cursor, int* iEntry);
// Merges the values of callText into the stored call line storedCall and
// writes the merged call into merged (capacity mergedCapacity).  0;
// STATUS_TEXT_TOO_LONG when the merged call would not fit;
// STATUS_DESCRIPTION_FAULTY for a null argument or no capacity.
StatusCode MergeCallParameters(const char* storedCall, const char* callText, char* merged,
                               size_t mergedCapacity);

}  // namespace torvix

#endif
