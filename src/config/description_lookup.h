// Lookup of one cycle's description through the cache of description-file
// texts.
#ifndef TORVIX_CONFIG_DESCRIPTION_LOOKUP_H
#define TORVIX_CONFIG_DESCRIPTION_LOOKUP_H

#include "config/cycle_description.h"
#include "interface/status_codes.h"

namespace torvix {

struct SectionIndex;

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

}  // namespace torvix

#endif
