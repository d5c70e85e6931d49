// Placeholder until this subsystem lands.
#include "config/ini_reader.h"

namespace torvix {
int ReadIniValue(StatusCode*, const char*, const char*, char*, int, const char*, const char*) { return 0; }
bool ReadIniSectionBody(const char*, char**, const char*) { return false; }
}  // namespace torvix
