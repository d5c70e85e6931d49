// Recognising a mask definition and counting its DEF variables.
#ifndef TORVIX_BLOCKGEN_DEF_COUNT_H
#define TORVIX_BLOCKGEN_DEF_COUNT_H

#include <cstddef>

#include "config/cycle_description.h"
#include "text/status_codes.h"

namespace torvix {

// When line holds the mask marker "//M(" + Mname, counts the declarations
// of the DEF lines that follow it (read through *readPosition) for the
// description's Version.  Returns true once a DEF line was taken up.
// builtMarker, when not null, is the marker of Mname as BuildMaskMarker
// builds it, which the caller holds already (the mask walk searched for
// it); it is then not built again.
bool CountDefVariables(StatusCode* status, const char* line, const char** readPosition,
                       const CycleDescription* description, int* count,
                       const char* builtMarker = nullptr);

// The text every mask marker begins with.
constexpr char kMaskMarkerStart[] = "//M(";
constexpr size_t kMaskMarkerStartLength = sizeof kMaskMarkerStart - 1;

// Capacities of the mask marker and of the scratch text it is formatted
// in, terminators included.
constexpr size_t kMaskMarkerCapacity = 128;
constexpr size_t kMaskMarkerScratchCapacity = 512;

// Returns marker holding the mask marker of mname as CountDefVariables
// looks for it: "//M(" + mname, compacted (whitespace dropped, cut before a
// ';') and cut to 127 characters.  scratch has kMaskMarkerScratchCapacity
// bytes, marker kMaskMarkerCapacity zero bytes.
char* BuildMaskMarker(const char* mname, char* marker, char* scratch);

}  // namespace torvix

#endif
