// What the first ReadDataRoot of one exported call gave: within the call
// the dh.ini files do not change (the library writes none of them, unless
// the reference file replaces one, after which the memo is forgotten), so
// every later read gives the same.
#ifndef TORVIX_CONFIG_DATA_ROOT_MEMO_H
#define TORVIX_CONFIG_DATA_ROOT_MEMO_H

#include "text/status_codes.h"

namespace torvix {

// Returns true when a DataRootScope lives and a read was remembered in it:
// *status is then that read's status and root (capacity kDataRootCapacity)
// holds its value when it found one.
bool RecallDataRoot(char* root, StatusCode* status);

// Remembers a read for the rest of the living DataRootScope: its status and,
// when found, its value root.
void RememberDataRoot(const char* root, bool found, StatusCode status);

}  // namespace torvix

#endif
