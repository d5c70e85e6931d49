// The list of description files named in the wizard.ini files.
#ifndef TORVIX_CONFIG_INI_FILE_LIST_H
#define TORVIX_CONFIG_INI_FILE_LIST_H

#include "text/status_codes.h"

namespace torvix {

// Capacity of a description-file name, terminator included.
constexpr int kIniFileNameCapacity = 64;

// One description file named in wizard.ini.
struct IniFileEntry {
  int index;   // position at insertion: 0, 1, 2, ...
  char* name;  // heap text, as found in wizard.ini
};
struct IniFileTable {
  int count;
  IniFileEntry* entries;
};
// The listed description files, empty at load, kept from call to call
// until ReleaseIniFileList.
extern IniFileTable IniFileList;
// Set when IniFileList has been built.
extern int FileListReady;

StatusCode BuildIniFileList();
StatusCode ReadWizardIni(const char* path);
StatusCode AddIniFileName(const char* name);
// Copies the name of the entry with that index into buffer (*length is its
// capacity on entry, the copied length on return); returns the length, 0
// when there is no such entry.
int GetIniFileName(int index, char* buffer, int* length);
// Returns the first list index whose name, cut to its first 63 characters,
// equals name (case ignored, empty names never), or -1.
int FindListedName(const char* name);
// Empties IniFileList and clears FileListReady, so that the next
// BuildIniFileList reads wizard.ini again.
void ReleaseIniFileList();

}  // namespace torvix

#endif
