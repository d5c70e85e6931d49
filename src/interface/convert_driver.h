// The conversion driver: analysis of one NC program line and the choice of
// the reference or the full path.
//
// Limits: the input line holds at most 511 bytes, its text before the first
// "(" at most 127 bytes after trimming, and the call text at most 511 bytes.
// A longer text is refused with STATUS_TEXT_TOO_LONG; it is never cut.
// The input is one program line: a line break ends it, also one that
// stands before the first "(".
#ifndef TORVIX_INTERFACE_CONVERT_DRIVER_H
#define TORVIX_INTERFACE_CONVERT_DRIVER_H

#include <cstddef>

#include "text/status_codes.h"

namespace torvix {

// Capacities of the driver's working texts, terminator included.
constexpr size_t kLineCapacity = 512;       // work text, call text, MCALL scratch
constexpr size_t kCycleNameCapacity = 128;  // cycle name (and the name part)

// Results of the line analysis, for tests and tools.
struct LineAnalysis {
  char callText[kLineCapacity];
  char cycleName[kCycleNameCapacity];
};
// Analyses line as ConvertCycleLine does, with working texts of its own:
// 0 with both texts filled, or the status that ends the conversion before
// a path is chosen (1003, 2000, 2003, 837).  Writes no trace entry.
StatusCode AnalyseCycleLine(const char* line, LineAnalysis* analysis);

// Converts line into a cycle-support block, from refFile when it is not
// null.  Also refuses a null iEntry or lineCount with STATUS_BAD_ARGUMENT,
// since both are written.
StatusCode ConvertCycleLine(const char* refFile, const char* line, char** result, int* iEntry,
                            int* lineCount);

}  // namespace torvix

#endif
