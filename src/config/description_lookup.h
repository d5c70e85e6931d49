// Lookup of one cycle's description through the cache of description-file
// texts.
#ifndef TORVIX_CONFIG_DESCRIPTION_LOOKUP_H
#define TORVIX_CONFIG_DESCRIPTION_LOOKUP_H

#include "config/cycle_description.h"
#include "text/status_codes.h"

namespace torvix {

struct SectionIndex;

// One copy of a listed description file, read from one search directory.
struct DescriptionCacheEntry {
  int directory;  // position 0 to 4 in SearchOrder
  char* path;     // heap text, e.g. ..\user\cycles.ini
  char* text;     // the whole file text, owned by the cache
  // Index of the section headers of text, built on its first lookup (with
  // the header search on: its second, a single lookup being served faster
  // by that search); null until then; owned by the cache.
  SectionIndex* sections;
  int reads;  // descriptions read from text
};
struct DescriptionCacheTable {
  int count;
  DescriptionCacheEntry* entries;
};
// The copies of every listed description file, empty at load, filled on
// the first lookup and kept until ReleaseDescriptionFileCache.
extern DescriptionCacheTable DescriptionFileCache;

// 0 found (record filled), 2002 section incomplete, 2001 no copy has the
// section, -1 no copy of the file is cached, 837 no memory.
StatusCode FindCycleDescription(const char* cycleName, const char* fileName,
                                CycleDescription* record);
// sections: optional index of text's section headers; the result is the
// same with or without it.
StatusCode ReadCycleDescription(const char* text, const char* path, const char* cycleName,
                                CycleDescription* record, const SectionIndex* sections = nullptr);
StatusCode FillDescriptionFileCache();
// On 0 the cache owns text; on any other status (837, or 1003 for a
// missing path or text) the caller keeps it and the cache is unchanged.
StatusCode CacheDescriptionFile(int directory, const char* path, char* text);
void ReleaseDescriptionFileCache();

// Returns the file-name part of the path of cache entry entry (the text
// after its last backslash, else after its last slash, else the whole
// path), as the lookup compares it with a listed name.
const char* CachedFileNamePart(int entry);
// Returns the section index of cache entry entry, built on first use; null
// when it cannot be had.
const SectionIndex* CachedSections(int entry);
// Returns true when a description has been read from the cache since it
// was last empty.
bool DescriptionCacheRead();

}  // namespace torvix

#endif
