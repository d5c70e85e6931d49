// Conversion from a reference file.
#ifndef TORVIX_REFERENCE_REFERENCE_LOOKUP_H
#define TORVIX_REFERENCE_REFERENCE_LOOKUP_H

#include <cstddef>

#include "torvix.h"

namespace torvix {

// Takes the stored block of cycleName from the reference file and merges
// the values of callText (which it may change) into its call line.
StatusCode ConvertFromReference(const char* refFile, char* callText,
                                const char* cycleName, char** result,
                                int* iEntry, int* lineCount);
// Locates the stored block of cycleName from *cursor on into block
// (capacity 2048); 0 or 837.
StatusCode FindReferenceBlock(const char* cycleName, char* block,
                              const char** cursor, int* iEntry);
// Merges the values of callText into the stored call line storedCall and
// writes the merged call into merged (capacity mergedCapacity).  0, or
// STATUS_DESCRIPTION_FAULTY when the merged call would not fit.
StatusCode MergeCallParameters(const char* storedCall, const char* callText,
                               char* merged, size_t mergedCapacity);

}  // namespace torvix

#endif
