// Loads a build of the library at run time under its own file name, so
// that two builds (which carry the same DLL name and SONAME) can be timed
// in one process.
#ifndef TORVIX_BENCH_LIBRARY_LOADER_H
#define TORVIX_BENCH_LIBRARY_LOADER_H

#include <string>

#include "bench_cases.h"

namespace torvix::bench {

// Loads the library file path (never unloaded) and fills library with its
// exports; false with a message in error when the file cannot be loaded or
// lacks an export.
bool LoadLibraryFile(const std::string& path, Library& library, std::string& error);

}  // namespace torvix::bench

#endif
