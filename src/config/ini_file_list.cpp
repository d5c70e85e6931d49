// Placeholder until this subsystem lands.
#include "config/ini_file_list.h"

namespace torvix {
StatusCode BuildIniFileList() { return STATUS_NOT_FOUND; }
StatusCode ReadWizardIni(const char*) { return STATUS_NOT_FOUND; }
StatusCode AddIniFileName(const char*) { return STATUS_NO_MEMORY; }
int GetIniFileName(int, char*, int* length) { *length = 0; return 0; }
void ReleaseIniFileList() {}
}  // namespace torvix
