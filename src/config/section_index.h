// Index of the section headers of one held INI text: for every section name
// the position where a scan from the top of the text would start reading
// that section's lines.
#ifndef TORVIX_CONFIG_SECTION_INDEX_H
#define TORVIX_CONFIG_SECTION_INDEX_H

#include <cstddef>

#include "text/status_codes.h"

namespace torvix {

// One indexed name: the first header of the text that gives it.
struct SectionIndexEntry {
  unsigned hash;      // hash of the folded name
  size_t nameOffset;  // the name in SectionIndex::names (upper-cased, trimmed)
  size_t bodyOffset;  // text position of the line after the header
};

struct SectionIndex {
  int count;  // entries, one per distinct name, in text order
  SectionIndexEntry* entries;
  int slotCount;  // hash slots: a power of two, or 0 while empty
  int* slots;     // entry number + 1; 0 marks a free slot
  char* names;    // every name, each terminated
  size_t namesLength;
  size_t namesCapacity;
};

// Returns 0 once index (empty on entry) holds every section header of text,
// read with the line reading and header-name rules of ReadIniValue; 837
// when memory runs out, with the index released again.
StatusCode BuildSectionIndex(const char* text, SectionIndex* index);

// Returns true when the wanted name (upper-cased as ReadIniValue prepares
// it) names an indexed section; *bodyOffset then is its body position.
bool FindIndexedSection(const SectionIndex* index, const char* wanted, size_t* bodyOffset);

// Returns the start of the header line whose section body starts at
// bodyOffset of text (a position FindIndexedSection gave): the line before
// it, back over one line end (CR LF and LF CR are one).
const char* IndexedHeaderLine(const char* text, size_t bodyOffset);

// Releases everything the index holds and leaves it empty.
void ReleaseSectionIndex(SectionIndex* index);

// Returns the section index of a held text, built into a new *held on
// first use; null for no text, or when the index cannot be had for lack
// of memory (the lookups then scan the text from the top, with the same
// results).  The holder releases *held with ReleaseSectionIndex and
// FreeMem.
const SectionIndex* HeldSectionIndex(SectionIndex** held, const char* text);

}  // namespace torvix

#endif
