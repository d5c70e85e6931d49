// The analysis of one NC program line into its call text and cycle name.
//
// Limits: the input line holds at most 511 bytes, its text before the first
// "(" at most 127 bytes after trimming, and the call text at most 511 bytes.
// A longer text is refused with STATUS_TEXT_TOO_LONG; it is never cut.
// The input is one program line: a line break ends it, also one that
// stands before the first "(".
#ifndef TORVIX_INTERFACE_LINE_ANALYSIS_H
#define TORVIX_INTERFACE_LINE_ANALYSIS_H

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

// Returns 0 with callText and cycleName taken from line, or the status that
// ends the conversion (2000, 2003, 837).  work, callText (kLineCapacity)
// and cycleName (kCycleNameCapacity) are zero-filled buffers.
StatusCode AnalyseLine(const char* line, char* work, char* callText, char* cycleName);

}  // namespace torvix

#endif
