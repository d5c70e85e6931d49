// The model searches the whole table for the wanted index.
#include "text/indexed_names.h"

namespace torvix {

int FirstPositionToSearch(int, int) { return 0; }

}  // namespace torvix
