// Placeholder until this subsystem lands.
#include "config/description_lookup.h"

namespace torvix {
StatusCode FindCycleDescription(const char*, const char*, CycleDescription*) { return STATUS_NOT_FOUND; }
StatusCode ReadCycleDescription(const char*, const char*, const char*, CycleDescription*) { return STATUS_NOT_FOUND; }
StatusCode FillDescriptionFileCache() { return STATUS_OK; }
StatusCode CacheDescriptionFile(int, const char*, char*) { return STATUS_NO_MEMORY; }
void ReleaseDescriptionFileCache() {}
}  // namespace torvix
