// The list of description files named in the wizard.ini files of the five
// search directories.  Every name is kept once, in the order in which it was
// met, until CleanupAllDllMemory releases the list.
#include "config/ini_file_list.h"

#include "config/ini_reader.h"
#include "config/name_hash.h"
#include "config/search_order.h"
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

// The section of wizard.ini that lists the description files.
const char kWizardSection[] = "KOV_CycleWizard";
// The file read in each search directory.
const char kWizardFileName[] = "wizard.ini";
// Capacity of one body line: the body holds lines of at most 255 characters.
constexpr size_t kWizardLineCapacity = 256;
// Capacity of a key text (and of the buffer that holds "wizard.ini").
constexpr size_t kKeyCapacity = 64;

const char kFoundText[] = " Datei -> gefunden ";
const char kNotFoundText[] = " Datei -> nicht gefunden";
const char kNoSectionText[] = " Section [KOV_CycleWizard] nicht gefunden";

// Returns true when the key (trimmed) names a description file: it holds
// "INI_" and everything after its first underscore is one or more digits.
bool KeyQualifies(const char* key) {
  if (FindText(key, "INI_") == nullptr) return false;
  const char* digits = FindChar(key, '_') + 1;  // there is one: "INI_" holds it
  if (*digits == '\0') return false;
  for (const char* p = digits; *p != '\0'; ++p)
    if (!IsDigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

// Returns the file name of an entry line's value (the text after its first
// "="), rewritten in place, or null when the value gives none: empty or
// blank, or nothing left once its quotes are removed.  A value of blanks
// between quotes gives an empty name, which is listed all the same.
char* FileNameOf(char* value) {
  value = TrimBoth(value);
  if (value[0] == '\0') return nullptr;
  while (*value == '"') ++value;
  char* quote = FindChar(value, '"');
  if (quote != nullptr) *quote = '\0';
  if (value[0] == '\0') return nullptr;
  return TrimBoth(value);
}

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
  StatusCode result = STATUS_OK;
  BufferSlot line, key;
  BufferSlot body;
  // 1. The line and key buffers.
  if (line.Alloc(kWizardLineCapacity) != STATUS_OK || key.Alloc(kKeyCapacity) != STATUS_OK) {
    result = STATUS_NO_MEMORY;
  } else if (FileExists(path) == -1) {
    // 2. The file cannot be opened for reading.
    result = STATUS_FILE_NOT_FOUND;
  } else if (StatusCode bodyStatus = STATUS_OK;
             !ReadIniSectionBody(kWizardSection, body.slot(), path, &bodyStatus)) {
    // 3. No section, a section without content lines, or no text; a memory
    //    failure while reading it is reported as such.
    result = bodyStatus == STATUS_NO_MEMORY ? STATUS_NO_MEMORY : STATUS_NOT_FOUND;
  } else {
    // 4. Every body line key = value in order; the numbers of the keys
    //    carry no meaning.
    const char* cursor = body.get();
    while (ReadLine(line.get(), kWizardLineCapacity, &cursor) != nullptr) {
      char* equals = FindChar(line.get(), '=');
      if (equals == nullptr) continue;  // a line without "=" names nothing
      *equals = '\0';
      // 4a. The key, trimmed.  Skip: a key of more than 63 characters does
      //     not fit the key buffer; cutting it could make a key qualify
      //     that does not, so the line is ignored.
      char* keyText = TrimBoth(line.get());
      if (TextLength(keyText) > kKeyCapacity - 1) continue;
      CopyText(key.get(), keyText);
      if (!KeyQualifies(key.get())) continue;
      // 4b. The file name.  Skip: a name of more than 63 characters does
      //     not fit a list entry's 64-byte buffers; a cut name would name
      //     another file, so the line is ignored.
      char* fileName = FileNameOf(equals + 1);
      if (fileName == nullptr) continue;
      if (TextLength(fileName) > kIniFileNameCapacity - 1) continue;
      // 4c. A name that cannot be kept does not stop the reading, but the
      //     file then reports the lack of memory.
      if (AddIniFileName(fileName) != STATUS_OK) result = STATUS_NO_MEMORY;
      if (TraceEnabled) TraceEntry(path, kFoundText, fileName);
    }
  }

  // 5. The body is released by its slot.  6. The entry of the result.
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
