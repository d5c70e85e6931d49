// The conversion driver: the choice of the reference or the full path for
// the call of one NC program line.
#ifndef TORVIX_INTERFACE_CONVERT_DRIVER_H
#define TORVIX_INTERFACE_CONVERT_DRIVER_H

#include <cstddef>

#include "interface/line_analysis.h"
#include "text/status_codes.h"

namespace torvix {

// Converts line into a cycle-support block, from refFile when it is not
// null.  Also refuses a null iEntry or lineCount with STATUS_BAD_ARGUMENT,
// since both are written.
StatusCode ConvertCycleLine(const char* refFile, const char* line, char** result, int* iEntry,
                            int* lineCount);

}  // namespace torvix

#endif
