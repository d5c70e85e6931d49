// Placeholder until this subsystem lands.
#include "interface/convert_driver.h"

namespace torvix {
StatusCode AnalyseCycleLine(const char* line, LineAnalysis*) { return line == nullptr ? STATUS_BAD_ARGUMENT : STATUS_NO_CYCLE_IN_INPUT; }
StatusCode ConvertCycleLine(const char*, const char* line, char** result, int*, int*) { return (line == nullptr || result == nullptr) ? STATUS_BAD_ARGUMENT : STATUS_NO_CYCLE_IN_INPUT; }
}  // namespace torvix
