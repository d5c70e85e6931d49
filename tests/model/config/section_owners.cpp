// The model keeps no index of section owners: the conversion driver asks
// every listed file in order.
#include "config/section_owners.h"

namespace torvix {

int FirstDescribingFile(const char*) { return kDescribingFileUnknown; }

void ReleaseSectionOwners() {}

}  // namespace torvix
