// Which listed description file is the first to describe a cycle: an index
// of every section of every cached description text, each section name
// with the first listed file (in list order) whose cached copies hold it.
// It lets the conversion driver skip the listed files that would only
// answer "not found".
#ifndef TORVIX_CONFIG_SECTION_OWNERS_H
#define TORVIX_CONFIG_SECTION_OWNERS_H

namespace torvix {

// The answer of FirstDescribingFile when the index cannot be had: a held
// text without its section index, or no memory.
constexpr int kDescribingFileUnknown = -2;

// Returns the list index of the first listed file with a cached copy that
// holds a section named cycleName (as ReadIniValue matches section names),
// -1 when no listed file has one, or kDescribingFileUnknown.  Fills an
// empty DescriptionFileCache first, as a description lookup would.
int FirstDescribingFile(const char* cycleName);

// Drops the index; called whenever the cache is released.
void ReleaseSectionOwners();

}  // namespace torvix

#endif
