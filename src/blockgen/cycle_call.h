// The cycle call line, built from the OUTPUT block of the mask-definition
// file.
#ifndef TORVIX_BLOCKGEN_CYCLE_CALL_H
#define TORVIX_BLOCKGEN_CYCLE_CALL_H

#include <cstddef>

#include "config/cycle_description.h"
#include "interface/status_codes.h"

namespace torvix {

// Capacity of a call line, terminator included.
constexpr size_t kCallLineCapacity = 512;

// Call with an empty parameter list: every template parameter empty.
StatusCode BuildEmptyCycleCall(const char* dataRoot, char* callLine, const char* callText,
                               const CycleDescription* description);
// Call with values: cut or filled up to the template's parameter count.
StatusCode BuildValueCycleCall(const char* dataRoot, char* callLine, const char* callText,
                               const CycleDescription* description);
// Appends one entry holding tag, a copy of path and text itself (owned by
// the cache from then on); 0 or 837.
StatusCode CacheMaskFile(int tag, const char* path, char* text);
void ReleaseMaskFileCache();

}  // namespace torvix

#endif
