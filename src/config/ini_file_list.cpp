// The list of description files named in the wizard.ini files of the five
// search directories.  Every name is kept once, in the order in which it was
// met, until CleanupAllDllMemory releases the list.
#include "config/ini_file_list.h"

#include "config/ini_reader.h"
#include "config/name_hash.h"
#include "config/search_order.h"
#include "config/wizard_names.h"
#include "text/file_io.h"
#include "text/indexed_names.h"
#include "text/line_reader.h"
#include "text/memory.h"
#include "text/text_ops.h"
#include "trace/trace.h"

namespace torvix {

IniFileTable IniFileList = {0, nullptr};
int FileListReady = 0;

namespace {

// The file read in each search directory.
const char kWizardFileName[] = "wizard.ini";
// Capacity of the buffer that holds "wizard.ini".
constexpr size_t kKeyCapacity = 64;

const char kFoundText[] = " Datei -> gefunden ";
const char kNotFoundText[] = " Datei -> nicht gefunden";
const char kNoSectionText[] = " Section [KOV_CycleWizard] nicht gefunden";

// Hash of the listed names as the duplicate test compares them: their
// first 63 characters, empty names left out.
NameHash listedNames = {kIniFileNameCapacity - 1, 0, nullptr, nullptr, nullptr, 0, 0, 0};

// Returns the name of list entry e for the hash; null for an empty one.
const char* ListedName(int e) {
  const char* name = IniFileList.entries[e].name;
  return name[0] != '\0' ? name : nullptr;
}

// Returns the first list index whose name equals name as the duplicate
// test compares them, or -1: through the hash of the listed names, or by
// reading back every stored name into stored (kIniFileNameCapacity bytes)
// when the hash cannot be had.
int FindListed(const char* name, char* stored) {
  if (HashEntryNames(&listedNames, IniFileList.count, ListedName))
    return FirstEntryNamed(&listedNames, name, ListedName);
  for (int index = 0; index < IniFileList.count; ++index) {
    int length = static_cast<int>(kIniFileNameCapacity);
    GetIniFileName(index, stored, &length);
    if (length > 0 && CompareNoCase(stored, name) == 0) return index;
  }
  return -1;
}

}  // namespace

StatusCode BuildIniFileList() {
  // 1. A list that holds names is kept: nothing is read.
  if (FileListReady && IniFileList.count > 0) return STATUS_OK;

  // 2. The list counts as built from here on, also when the rest fails.
  FileListReady = 1;

  // 3. The path buffer and the file name.
  BufferSlot path, name;
  if (path.Alloc(kSearchPathCapacity) != STATUS_OK || name.Alloc(kKeyCapacity) != STATUS_OK)
    return STATUS_NO_MEMORY;
  CopyText(name.get(), kWizardFileName);

  // 4. All five wizard.ini files, also after one that gave names.
  bool anyRead = false;
  bool outOfMemory = false;
  for (int position = 0; position < kSearchDirectoryCount; ++position) {
    StatusCode status = ReadWizardIni(SearchPath(position, name.get(), path.get()));
    if (status == STATUS_OK) anyRead = true;
    if (status == STATUS_NO_MEMORY) outOfMemory = true;
  }

  // 5. A file whose names could not all be kept for lack of memory leaves
  //    an incomplete list.  Such a list must neither pass for the whole
  //    configuration nor be kept for later calls (a kept list is never
  //    read again), so it is dropped and the next build reads afresh.
  if (outOfMemory) {
    ReleaseIniFileList();
    return STATUS_NO_MEMORY;
  }

  // 6. Success when at least one file had a list section.
  if (!anyRead) return STATUS_NOT_FOUND;
  return STATUS_OK;
}

StatusCode ReadWizardIni(const char* path) {
  // 1.-4. The names of the file, each added (and traced) as it is read.
  const char* file = path;
  StatusCode result = ReadWizardNames(
      path,
      [](void* context, const char* fileName) {
        StatusCode added = AddIniFileName(fileName);
        if (TraceEnabled) TraceEntry(*static_cast<const char**>(context), kFoundText, fileName);
        return added;
      },
      &file);

  // 5. The entry of the result.
  if (TraceEnabled) {
    if (result == STATUS_NO_MEMORY) TraceEntry(kTraceNoMemoryText);
    if (result == STATUS_FILE_NOT_FOUND) TraceEntry(path, kNotFoundText);
    if (result == STATUS_NOT_FOUND) TraceEntry(path, kNoSectionText);
  }
  return result;
}

StatusCode AddIniFileName(const char* name) {
  if (name == nullptr) return STATUS_BAD_ARGUMENT;

  // 1. The buffer for the stored names.
  BufferSlot stored;
  if (stored.Alloc(kIniFileNameCapacity) != STATUS_OK) return STATUS_NO_MEMORY;

  // 2. A name stored already (compared as its first 63 characters, case
  //    ignored) is not added again.  Empty stored names compare with
  //    nothing.
  if (FindListed(name, stored.get()) >= 0) return STATUS_OK;

  // 3. Append with the next index.
  return AppendIndexedName(&IniFileList.entries, &IniFileList.count, name);
}

int GetIniFileName(int index, char* buffer, int* length) {
  return CopyIndexedName(IniFileList.entries, IniFileList.count, index, buffer, length);
}

int FindListedName(const char* name) {
  if (name == nullptr) return -1;
  char stored[kIniFileNameCapacity];
  return FindListed(name, stored);
}

void ReleaseIniFileList() {
  for (int i = 0; i < IniFileList.count; ++i) FreeMem(IniFileList.entries[i].name);
  FreeMem(IniFileList.entries);
  IniFileList.entries = nullptr;
  IniFileList.count = 0;
  FileListReady = 0;
  ReleaseNameHash(&listedNames);
}

}  // namespace torvix
