// The section names that reference generation collects from the text of a
// description file: every section header gives the call NAME().
#ifndef TORVIX_REFERENCE_SECTION_NAME_SCAN_H
#define TORVIX_REFERENCE_SECTION_NAME_SCAN_H

#include <cstddef>

#include "text/status_codes.h"

namespace torvix {

// Takes one collected call NAME(); a non-zero status ends the scan with it.
using SectionNameSink = StatusCode (*)(void* context, char* call);

// Returns 0 after handing add the call NAME() of every section header of
// text, in order, or the first non-zero status add returns.  line and
// section are buffers of kScanLineCapacity bytes.  It holds no table: the
// caller's sink keeps the names.
StatusCode ScanSectionNames(const char* text, char* line, char* section, SectionNameSink add,
                            void* context);

}  // namespace torvix

#endif
