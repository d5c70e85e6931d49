// The German trace log, written only while its file exists.
#ifndef TORVIX_TRACE_TRACE_H
#define TORVIX_TRACE_TRACE_H

#include "interface/state.h"
#include "torvix.h"

namespace torvix {

// Truncates the trace file and writes the banner when the file exists;
// returns the new value of TraceEnabled (1 or 0), which it also stores.
int StartTrace();
// Appends text and "\n" to the trace file.
void TraceLine(const char* text);
// Appends the three texts (each may be null or empty) as one entry.
void TraceEntry(const char* first, const char* second = nullptr,
                const char* third = nullptr);
// Appends the record that closes every conversion.
void TraceConversion(StatusCode status, const char* line,
                     const char* fileName, const int* iEntry,
                     char* const* result);

}  // namespace torvix

#endif
