// Recognising a mask definition and counting its DEF variables.
#ifndef TORVIX_BLOCKGEN_DEF_COUNT_H
#define TORVIX_BLOCKGEN_DEF_COUNT_H

#include "config/cycle_description.h"
#include "torvix.h"

namespace torvix {

// When line holds the mask marker "//M(" + Mname, counts the declarations
// of the DEF lines that follow it (read through *readPosition) for the
// description's Version.  Returns true once a DEF line was taken up.
bool CountDefVariables(StatusCode* status, const char* line, const char** readPosition,
                       const CycleDescription* description, int* count);

}  // namespace torvix

#endif
