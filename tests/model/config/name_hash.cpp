// The model hashes no names: every caller compares the wanted name with
// each entry's in turn.
#include "config/name_hash.h"

namespace torvix {

bool HashEntryNames(NameHash*, int, EntryName) { return false; }

int FirstEntryNamed(const NameHash*, const char*, EntryName) { return -1; }

int NextEntryNamed(const NameHash*, int) { return -1; }

void ReleaseNameHash(NameHash*) {}

}  // namespace torvix
