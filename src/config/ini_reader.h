// INI text reader shared by every configuration file.
#ifndef TORVIX_CONFIG_INI_READER_H
#define TORVIX_CONFIG_INI_READER_H

#include <cstddef>

#include "text/status_codes.h"

namespace torvix {

struct SectionIndex;

// Capacity of the lines and names that ReadIniValue reads, terminator
// included: a longer line is cut to its first 511 characters.
constexpr size_t kIniValueLineCapacity = 512;

// Gives the value of key in section, from text when it is given (path then
// only names it) or else from the file path.  Returns non-zero when the
// value was found and stored in result (cut to capacity - 1 characters).
// *status: 0 found, 2001 no section, 2002 key missing or unusable, 837 no
// memory (also for the whole text of the file); untouched when the
// arguments are invalid or the file is missing or empty.
// index: optional, only together with text; the section index built from
// that text (BuildSectionIndex).  The section's lines are then read from
// the position the index gives, with the same results as the scan from the
// top of the text.
int ReadIniValue(StatusCode* status, const char* section, const char* key, char* result,
                 int capacity, const char* path, const char* text,
                 const SectionIndex* index = nullptr);

// One key of ReadIniValues and what ReadIniValue would have given for it.
struct IniKeyLookup {
  const char* key;    // in
  char* result;       // out, of the call's capacity
  int found;          // ReadIniValue's return value
  bool statusSet;     // whether it would have set *status
  StatusCode status;  // the status it would have left then
  bool decided;       // a key line of the section decided it
};

// Gives for every key of keys what ReadIniValue(status, section, key,
// result, capacity, path, text, index) would give, reading the section of
// the held text once for all of them instead of once per key
// (ini_one_pass.cpp).
void ReadIniValues(const char* section, IniKeyLookup* keys, int count, int capacity,
                   const char* path, const char* text, const SectionIndex* index);

// Returns name holding the section name of a header line (trimmed, first
// character "["): the text after "[" up to the first "]" (or the end of the
// line), upper-cased and trimmed.  name has the line's capacity.
char* SectionHeaderName(const char* line, char* name);

// Gives the content lines of section in the file path (or in text, the
// file's text as ReadWholeFile gave it, when not null) as one new heap text
// (each line trimmed and followed by "\n").  True when at least one line was
// collected; otherwise false and *body is left as it was.  The body is
// released with FreeMem.  *status (when given) becomes STATUS_NO_MEMORY when
// false comes from a memory failure and is untouched otherwise.
bool ReadIniSectionBody(const char* section, char** body, const char* path,
                        StatusCode* status = nullptr, const char* text = nullptr);

}  // namespace torvix

#endif
