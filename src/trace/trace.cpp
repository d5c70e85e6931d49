// Placeholder until this subsystem lands.
#include "trace/trace.h"

namespace torvix {
int StartTrace() { TraceEnabled = 0; return 0; }
void TraceLine(const char*) {}
void TraceEntry(const char*, const char*, const char*) {}
void TraceConversion(StatusCode, const char*, const char*, const int*, char* const*) {}
}  // namespace torvix
