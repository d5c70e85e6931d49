// Placeholder until this subsystem lands.
#include "blockgen/block_assembly.h"

namespace torvix {
StatusCode BuildCycleBlock(const char*, const char*, char**, const CycleDescription*, int*) { return STATUS_MASK_NOT_FOUND; }
}  // namespace torvix
