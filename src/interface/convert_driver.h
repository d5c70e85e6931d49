// The conversion driver: analysis of one NC program line and the choice of
// the reference or the full path.
#ifndef TORVIX_INTERFACE_CONVERT_DRIVER_H
#define TORVIX_INTERFACE_CONVERT_DRIVER_H

#include <cstddef>

#include "torvix.h"

namespace torvix {

// Capacities of the driver's working texts, terminator included.
constexpr size_t kLineCapacity = 512;
constexpr size_t kCycleNameCapacity = 128;

// Results of the line analysis (steps 1 to 15), for tests and tools.
struct LineAnalysis {
  char callText[kLineCapacity];
  char cycleName[kCycleNameCapacity];
};
// Analyses line; 0 with both texts filled, or the driver's status (1003,
// 2000, 2003, 837).
StatusCode AnalyseCycleLine(const char* line, LineAnalysis* analysis);

StatusCode ConvertCycleLine(const char* refFile, const char* line,
                            char** result, int* iEntry, int* lineCount);

}  // namespace torvix

#endif
