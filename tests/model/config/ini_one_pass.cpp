// The model reads each key with a ReadIniValue of its own.
#include "config/ini_reader.h"

namespace torvix {

void ReadIniValues(const char* section, IniKeyLookup* keys, int count, int capacity,
                   const char* path, const char* text, const SectionIndex* index) {
  for (int k = 0; k < count; ++k) {
    IniKeyLookup& lookup = keys[k];
    // Whether the lookup sets the status shows in two lookups that start
    // from different statuses.
    StatusCode first = STATUS_OK, second = STATUS_NO_MEMORY;
    lookup.found =
        ReadIniValue(&first, section, lookup.key, lookup.result, capacity, path, text, index);
    ReadIniValue(&second, section, lookup.key, lookup.result, capacity, path, text, index);
    lookup.statusSet = first != STATUS_OK || second != STATUS_NO_MEMORY;
    lookup.status = lookup.statusSet ? first : STATUS_OK;
    lookup.decided = lookup.found != 0;
  }
}

}  // namespace torvix
