/*
 * Defines the library's shared flags and tables, constant-initialised to empty before any dynamic
 * initialiser runs.
 */
#include "interface/state.h"

namespace torvix {

int TraceEnabled = 0;
int TraceNesting = 0;
int FileListReady = 0;
int RefGenActive = 0;
IniFileTable IniFileList = {0, nullptr};
DescriptionCacheTable DescriptionFileCache = {0, nullptr};
MaskCacheTable MaskFileCache = {0, nullptr};
// The last three values mean no hash slots yet.
CycleNameTable CycleNameList = {0, nullptr, 0, 0, nullptr};

}  // namespace torvix
