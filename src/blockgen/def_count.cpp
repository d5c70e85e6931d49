// Placeholder until this subsystem lands.
#include "blockgen/def_count.h"

namespace torvix {
bool CountDefVariables(StatusCode* status, const char*, const char**, const CycleDescription*, int*) { *status = 0; return false; }
}  // namespace torvix
