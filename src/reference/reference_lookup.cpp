// Placeholder until this subsystem lands.
#include "reference/reference_lookup.h"

namespace torvix {
StatusCode ConvertFromReference(const char*, char*, const char*, char**, int*, int*) { return STATUS_DESCRIPTION_FAULTY; }
StatusCode FindReferenceBlock(const char*, char*, const char**, int*) { return STATUS_OK; }
StatusCode MergeCallParameters(const char*, const char*, char*, size_t) { return STATUS_DESCRIPTION_FAULTY; }
}  // namespace torvix
