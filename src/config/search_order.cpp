// Placeholder until this subsystem lands.
#include "config/search_order.h"

namespace torvix {
const char* const SearchOrder[kSearchDirectoryCount] = {"\\user\\", "\\oem\\", "\\add_on\\", "\\veltra\\", "\\kov2\\"};
char* SearchPath(int, const char*, char* path) { path[0] = 0; return path; }
StatusCode ReadDataRoot(char*) { return STATUS_NOT_FOUND; }
}  // namespace torvix
