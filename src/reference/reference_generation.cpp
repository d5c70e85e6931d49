// Placeholder until this subsystem lands.
#include "reference/reference_generation.h"

namespace torvix {
StatusCode GenerateReferenceFile(const char*) { return STATUS_NOT_FOUND; }
StatusCode CollectCycleNames(const char*) { return STATUS_OK; }
StatusCode ScanDescriptionFile(int, const char*) { return STATUS_OK; }
StatusCode AddCycleName(char*) { return STATUS_OK; }
int GetCycleName(int, char*, int* capacity) { *capacity = 0; return 0; }
void ReleaseCycleNameList() {}
StatusCode WriteReferenceRecord(int, const char*, int) { return STATUS_OK; }
}  // namespace torvix
