// The search of the INI reader for the header of a section.
#ifndef TORVIX_CONFIG_SECTION_SEARCH_H
#define TORVIX_CONFIG_SECTION_SEARCH_H

#include <cstddef>

namespace torvix {

// Returns true when the text from *cursor on holds a header that names the
// wanted section (upper-cased; wantedFits false: it fits no name buffer and
// so names no section) as a line of capacity - 1 bytes, trimmed, reads;
// the cursor then stands on the line after the first such header.  line
// and scratch are work buffers of the given capacity.  (When it returns
// false the cursor is of no further use.)
bool FindSection(const char** cursor, char* line, char* scratch, size_t capacity,
                 const char* wanted, bool wantedFits);

}  // namespace torvix

#endif
