// The five configuration directories, the path of a file in one of them and
// the data root named by dh.ini.
#include "config/search_order.h"

#include "config/ini_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"

namespace torvix {

const char* const SearchOrder[kSearchDirectoryCount] = {"\\user\\", "\\oem\\", "\\add_on\\",
                                                        "\\veltra\\", "\\kov2\\"};

namespace {
// Base of every search path: the parent of the current directory.
constexpr const char* kSearchBase = "..";
// Capacity of the buffer that holds the name "dh.ini".
constexpr size_t kDataRootNameCapacity = 128;
// A status no reader gives: what the status of one dh.ini's read still
// holds when no text was read from it.
constexpr StatusCode kNoTextRead = -0x7fffffff;
}  // namespace

char* SearchPath(int position, const char* fileName, char* path) {
  path[0] = '\0';
  if (position < 0 || position >= kSearchDirectoryCount || fileName == nullptr) return path;
  // A path that would not fit the buffer is left empty: no open finds an
  // empty path, so the file counts as missing in that directory.
  size_t length =
      TextLength(kSearchBase) + TextLength(SearchOrder[position]) + TextLength(fileName);
  if (length > kSearchPathCapacity - 1) return path;
  CopyText(path, kSearchBase);
  AppendText(path, SearchOrder[position]);
  AppendText(path, fileName);
  return path;
}

StatusCode ReadDataRootFiles(char* root, bool* found, DataRootFilesSeen* seen) {
  *found = false;
  // 1. Work buffers: the path, the file name and the value.
  BufferSlot path, name, value;
  if (path.Alloc(kSearchPathCapacity) != STATUS_OK ||
      name.Alloc(kDataRootNameCapacity) != STATUS_OK || value.Alloc(kDataRootCapacity) != STATUS_OK)
    return STATUS_NO_MEMORY;
  CopyText(name.get(), kDataRootFileName);

  // 2. Each directory in search order.  A dh.ini that cannot be read leaves
  //    the status as it was, so the last readable one decides when none
  //    provides the value; none readable at all leaves 0.
  //    (The reader leaves the status alone exactly when it read no text.)
  StatusCode status = STATUS_OK;
  if (seen != nullptr) {
    seen->lasting = true;
    seen->positions = 0;
  }
  for (int position = 0; position < kSearchDirectoryCount; ++position) {
    SearchPath(position, name.get(), path.get());
    if (seen != nullptr) {
      seen->kinds[position] = platform::StampFile(path.get(), &seen->stamps[position]);
      seen->positions = position + 1;
    }
    StatusCode fileStatus = kNoTextRead;
    int got = ReadIniValue(&fileStatus, "DHSTART", "kovhome", value.get(),
                           static_cast<int>(kDataRootCapacity), path.get(), nullptr);
    const bool read = fileStatus != kNoTextRead;
    if (read) status = fileStatus;
    if (seen != nullptr) {
      const platform::StampResult kind = seen->kinds[position];
      if (read ? kind != platform::StampResult::kFile : kind != platform::StampResult::kMissing)
        seen->lasting = false;
    }
    if (got != 0) {
      // 3. The first directory that provides the value wins; the value is
      //    at most 259 characters, as the reader cut it to the capacity.
      CopyText(root, value.get());
      *found = true;
      return STATUS_OK;
    }
    // A dh.ini that could not be read for lack of memory ends the search:
    // a lower-ranked directory must not stand in for it.
    if (status == STATUS_NO_MEMORY) return STATUS_NO_MEMORY;
  }

  // 4. None of the five provides the value; root stays empty.
  return status;
}

}  // namespace torvix
