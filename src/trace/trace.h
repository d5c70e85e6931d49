// The German trace log, written only while its file exists.
#ifndef TORVIX_TRACE_TRACE_H
#define TORVIX_TRACE_TRACE_H

#include <cstddef>

#include "platform/platform.h"
#include "text/status_codes.h"

namespace torvix {

// Set by StartTrace while the trace file exists; every writer of trace
// entries tests it first.
extern int TraceEnabled;

// The entry that every subsystem writes when a memory request fails.
inline constexpr char kTraceNoMemoryText[] =
    "\n\n====> Speicherplatzproblem MemAlloc Fehlgeschlagen\n\n";

// Capacity of the trace file's path, terminator included.
constexpr size_t kTracePathCapacity = 260;
// The data root taken when no dh.ini gives one: the trace file and the
// mask files lie below it.
inline constexpr char kDefaultDataRoot[] = "..\\dh";
// Capacity of the creation time text of the banner, terminator included.
constexpr size_t kCreationTimeCapacity = 32;

// Capacity of the buffer that the trace gives its DataRootReader,
// terminator included: the trace file's path, which begins with the data
// root, has no more room either.
constexpr size_t kTraceDataRootCapacity = kTracePathCapacity;
// Writes the data root into dataRoot (capacity kTraceDataRootCapacity);
// 0 on success.
using DataRootReader = StatusCode (*)(char* dataRoot);

// Truncates the trace file and writes the banner when the file exists;
// returns the new value of TraceEnabled (1 or 0), which it also stores.
// readDataRoot finds the trace file, for this and for every later trace
// write (without one there is no trace file).  From here on a failed close
// of any file writes a trace entry while the trace is on.
int StartTrace(DataRootReader readDataRoot);
// Appends text and "\n" to the trace file.
void TraceLine(const char* text);
// Appends the three texts (each may be null or empty) as one entry.
void TraceEntry(const char* first, const char* second = nullptr, const char* third = nullptr);
// Appends the record that closes every conversion.
void TraceConversion(StatusCode status, const char* line, const char* fileName, const int* iEntry,
                     char* const* result);

// Writes the trace file's path for dataRoot into path (capacity
// kTracePathCapacity): dataRoot + "\clip.clp\ums_err.com", or
// "..\dh\clip.clp\ums_err.com" for an empty dataRoot.  Returns false, with
// path empty, when the path does not fit: there is then no trace file.
bool BuildTracePath(const char* dataRoot, char* path);

// Writes time as "Wed Apr 07 09:05:03 2004" (English names, every number
// zero-padded) into out (capacity at least kCreationTimeCapacity).
void FormatCreationTime(const platform::LocalTime& time, char* out);

// Test seam: the number of trace writes in progress, which limits how deep
// an entry written from inside a trace write may nest.
namespace TraceNestingSeam {
void Set(int depth);
}  // namespace TraceNestingSeam

// Test seam: the clock that stamps the banner (the platform's local time
// unless a test sets another one).
namespace TraceClockSeam {
using Clock = platform::LocalTime (*)();
void Set(Clock clock);
void Reset();
}  // namespace TraceClockSeam

}  // namespace torvix

#endif
