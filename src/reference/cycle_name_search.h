// The duplicate test of AddCycleName: whether a name equal to a new one
// (whole names, case ignored) is stored in CycleNameList already.
#ifndef TORVIX_REFERENCE_CYCLE_NAME_SEARCH_H
#define TORVIX_REFERENCE_CYCLE_NAME_SEARCH_H

#include "text/status_codes.h"

namespace torvix {

// Returns 0 with *listed telling whether a stored name equals name.  *slot
// is the free hash slot of CycleNameList that name takes once appended, or
// -1 when the slots are not in use.  837 when the slots cannot grow: like a
// name whose copy cannot be had, the name is then not added.
StatusCode FindStoredCycleName(const char* name, bool* listed, int* slot);

}  // namespace torvix

#endif
