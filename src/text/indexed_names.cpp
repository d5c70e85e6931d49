/*
 * Chooses where a table scan by index starts.
 */
#include "text/indexed_names.h"

namespace torvix {

// Without the sign test, index -1 would match held's "none" value and start at -1.
int FirstPositionToSearch(int index, int held) { return index >= 0 && held == index ? index : 0; }

}  // namespace torvix
