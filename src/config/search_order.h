// The five configuration directories and the data root from dh.ini.
#ifndef TORVIX_CONFIG_SEARCH_ORDER_H
#define TORVIX_CONFIG_SEARCH_ORDER_H

#include <cstddef>

#include "platform/platform.h"
#include "text/status_codes.h"

namespace torvix {

constexpr int kSearchDirectoryCount = 5;
// Directory literals at positions 0 to 4, below "..".
extern const char* const SearchOrder[kSearchDirectoryCount];

// Capacity of a search path and of the data root, terminator included.
constexpr size_t kSearchPathCapacity = 256;
constexpr size_t kDataRootCapacity = 260;
// The file that names the data root, in each of the five directories.
inline constexpr char kDataRootFileName[] = "dh.ini";

// Writes ".." + SearchOrder[position] + fileName into path (capacity
// kSearchPathCapacity) and returns path.  A result that would not fit, a
// position outside 0 to 4 and a null fileName give an empty text, which no
// open finds.
char* SearchPath(int position, const char* fileName, char* path);

// Reads kovhome of [DHSTART] from the first dh.ini in search order that
// provides it into root (capacity kDataRootCapacity, empty on entry).
// 0 with an empty root when no dh.ini can be read; otherwise the status the
// last readable dh.ini left (2001, 2002), or 837 (also when a dh.ini cannot
// be read for lack of memory: the search then stops there).
StatusCode ReadDataRoot(char* root);

// What a read of the dh.ini files saw of them: the stamp of each file it
// consulted (positions 0 to positions - 1), taken before the file was read.
// lasting: every one of them was either missing and not read, or stamped
// and read whole, so that while the same stamps stand the same read gives
// the same answer.
struct DataRootFilesSeen {
  bool lasting;
  int positions;
  platform::StampResult kinds[kSearchDirectoryCount];
  platform::FileStamp stamps[kSearchDirectoryCount];
};

// Reads the data root as ReadDataRoot does, from the dh.ini files every
// time; *found tells whether root was written.  Holds nothing between
// calls.  With seen, also stamps each file before reading it.
StatusCode ReadDataRootFiles(char* root, bool* found, DataRootFilesSeen* seen = nullptr);

// While a DataRootScope lives (one exported call), ReadDataRoot reads the
// dh.ini files only the first time and then gives the same answer again
// (data_root_memo.cpp, which holds ReadDataRoot).  The first read of a
// later call gives the answer of an earlier one without reading when every
// dh.ini it consulted still has the stamp it had then (and every missing
// one is still missing).
class DataRootScope {
 public:
  DataRootScope();
  ~DataRootScope();
  DataRootScope(const DataRootScope&) = delete;
  DataRootScope& operator=(const DataRootScope&) = delete;
};

// Makes the next ReadDataRoot read the dh.ini files again, in this call and
// the next: called when the library has replaced a file, which may have
// been a dh.ini.
void ForgetDataRoot();

}  // namespace torvix

#endif
