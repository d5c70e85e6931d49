// What process detach does for the DLL: the tables are released when the
// library is unloaded (or the program ends).
#include "torvix.h"

__attribute__((destructor)) static void ReleaseTablesAtUnload() { CleanupAllDllMemory(); }
