// The cycle call line, built from the OUTPUT block of the mask-definition
// file.
#ifndef TORVIX_BLOCKGEN_CYCLE_CALL_H
#define TORVIX_BLOCKGEN_CYCLE_CALL_H

#include <cstddef>

#include "config/cycle_description.h"
#include "text/status_codes.h"

namespace torvix {

// Capacity of a call line, terminator included.
constexpr size_t kCallLineCapacity = 512;

// Call with an empty parameter list: every template parameter empty.
StatusCode BuildEmptyCycleCall(const char* dataRoot, char* callLine, const char* callText,
                               const CycleDescription* description);
// Call with values: cut or filled up to the template's parameter count.
StatusCode BuildValueCycleCall(const char* dataRoot, char* callLine, const char* callText,
                               const CycleDescription* description);

}  // namespace torvix

#endif
