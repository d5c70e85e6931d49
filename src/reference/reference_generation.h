// Writing the reference file: the ready block of every configured cycle.
//
// The records are written to a new temporary file of the run beside the
// reference file (its path followed by a random part and ".tmp"), which is
// flushed to the disk and replaces the reference file only when every
// record was written; a run that fails removes it, leaves the previous
// reference file as it was and reports STATUS_WRITE_FAILED (or 837).  The
// reference file is therefore always a complete file of one run: of two
// runs at the same time, the one that finishes last wins.
#ifndef TORVIX_REFERENCE_REFERENCE_GENERATION_H
#define TORVIX_REFERENCE_REFERENCE_GENERATION_H

#include <cstddef>

#include "text/status_codes.h"

namespace torvix {

// Capacities of the generation's buffers, terminator included.
constexpr size_t kRefNameCapacity = 256;          // a name read for conversion
constexpr size_t kDescriptionPathCapacity = 256;  // one copy of a description file
constexpr size_t kScanLineCapacity = 256;         // a line of a description file
constexpr size_t kRecordLineCapacity = 256;       // an output line of a record

// Converts line into a cycle-support block the way the library's conversion
// driver does (refFile null: from the configuration).
using CycleLineConverter = StatusCode (*)(const char* refFile, const char* line, char** result,
                                          int* iEntry, int* lineCount);

// Writes the reference file refFile; convert turns each collected NAME()
// into its block.
StatusCode GenerateReferenceFile(const char* refFile, CycleLineConverter convert);
StatusCode CollectCycleNames(const char* fileName);
StatusCode ScanDescriptionFile(int position, const char* path);
// Writes one record; 0, 837 (nothing written) or STATUS_WRITE_FAILED.
StatusCode WriteReferenceRecord(int descriptor, const char* text, int entryValue);

// Test seam: makes writes of reference records fail on purpose.
namespace ReferenceWriteFailureSeam {
// Fails the k-th write from now on (1 = the next one) and every later one;
// k 0 switches failing off.
void FailAt(long k);
}  // namespace ReferenceWriteFailureSeam

}  // namespace torvix

#endif
