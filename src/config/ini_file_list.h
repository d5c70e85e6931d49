// The list of description files named in the wizard.ini files.
#ifndef TORVIX_CONFIG_INI_FILE_LIST_H
#define TORVIX_CONFIG_INI_FILE_LIST_H

#include "interface/status_codes.h"

namespace torvix {

// Capacity of a description-file name, terminator included.
constexpr int kIniFileNameCapacity = 64;

StatusCode BuildIniFileList();
StatusCode ReadWizardIni(const char* path);
StatusCode AddIniFileName(const char* name);
// Copies the name of the entry with that index into buffer (*length is its
// capacity on entry, the copied length on return); returns the length, 0
// when there is no such entry.
int GetIniFileName(int index, char* buffer, int* length);
void ReleaseIniFileList();

}  // namespace torvix

#endif
