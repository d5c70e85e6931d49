// Placeholder until this subsystem lands.
#include "blockgen/cycle_call.h"

namespace torvix {
StatusCode BuildEmptyCycleCall(const char*, char*, const char*, const CycleDescription*) { return STATUS_MASK_NOT_FOUND; }
StatusCode BuildValueCycleCall(const char*, char*, const char*, const CycleDescription*) { return STATUS_MASK_NOT_FOUND; }
StatusCode CacheMaskFile(int, const char*, char*) { return STATUS_NO_MEMORY; }
void ReleaseMaskFileCache() {}
}  // namespace torvix
