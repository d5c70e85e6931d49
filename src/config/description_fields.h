// The reading of one cycle's description from a description-file text:
// its eight keys, looked up with the INI reader in the cycle's section, in
// the order the library reads them.  It holds no table (the cache of the
// texts is in description_lookup.cpp) and writes no trace.
#ifndef TORVIX_CONFIG_DESCRIPTION_FIELDS_H
#define TORVIX_CONFIG_DESCRIPTION_FIELDS_H

#include "config/cycle_description.h"
#include "text/status_codes.h"

namespace torvix {

struct SectionIndex;

// The eight keys of a description, in the order they are read.
constexpr int kDescriptionFieldCount = 8;
extern const char* const kDescriptionFieldKeys[kDescriptionFieldCount];

// Capacity at which every key is read: a value has at most 255 characters.
constexpr size_t kDescriptionValueCapacity = 256;

// Returns the result of reading the eight keys of cycleName's section from
// text (path only names it) into record: 0, 2001, 2002 or 837.  sections:
// optional index of text's section headers; the result is the same with or
// without it.
StatusCode ReadDescriptionFields(const char* text, const char* path, const char* cycleName,
                                 CycleDescription* record, const SectionIndex* sections);

// Returns true when the result of reading one copy's description ends the
// search for it: found (0), faulty (2002), or not readable for lack of
// memory (837), after which neither a lower-ranked copy nor a later listed
// file may stand in for it.
bool EndsDescriptionSearch(StatusCode status);

// One copy of a listed description file: its text, its path and,
// optionally, the index of its section headers (the result is the same
// without it).
struct DescriptionCopy {
  const char* text;
  const char* path;
  const SectionIndex* sections = nullptr;
};

// Returns the result of the search for cycleName's description through the
// copies of one listed file (count of them, in search order), as the
// description lookup searches its cached copies: the result of the first
// copy whose reading ends the search, its index in *decided; else the
// result of the last copy read (-1 without copies) and *decided -1.  Each
// copy read is told to an observer (kDescriptionCopy) before the lines its
// reading decides on.
StatusCode FindDescriptionInCopies(const DescriptionCopy* copies, int count, const char* cycleName,
                                   CycleDescription* record, int* decided);

}  // namespace torvix

#endif
