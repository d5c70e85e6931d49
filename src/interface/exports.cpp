// The five exported functions.
#include "blockgen/cycle_call.h"
#include "config/description_lookup.h"
#include "config/ini_file_list.h"
#include "interface/convert_driver.h"
#include "interface/state.h"
#include "reference/reference_generation.h"
#include "text/memory.h"
#include "torvix.h"
#include "trace/trace.h"

using namespace torvix;

extern "C" {

TORVIX_API StatusCode TORVIX_CALL VbCycleForWizard(const TorvixWideChar* line, TorvixBstr* result,
                                                   int32_t* iEntry, int32_t* lineCount) {
  (void)line;
  (void)result;
  (void)iEntry;
  (void)lineCount;
  CleanupAllDllMemory();
  return STATUS_NO_CYCLE_IN_INPUT;
}

TORVIX_API StatusCode TORVIX_CALL SetCycleForWizard(const char* refFile, const char* line,
                                                    char** result, int32_t* iEntry,
                                                    int32_t* lineCount) {
  StartTrace();
  return ConvertCycleLine(refFile, line, result, iEntry, lineCount);
}

TORVIX_API StatusCode TORVIX_CALL MemCycleForWizardFree(char** result) {
  if (result != nullptr) FreeBuffer(result);
  return STATUS_OK;
}

TORVIX_API StatusCode TORVIX_CALL GenRefDatForWizard(const char* refFile) {
  StartTrace();
  CleanupAllDllMemory();
  StatusCode status = GenerateReferenceFile(refFile);
  CleanupAllDllMemory();
  return status;
}

TORVIX_API StatusCode TORVIX_CALL CleanupAllDllMemory(void) {
  FileListReady = 0;
  ReleaseIniFileList();
  ReleaseDescriptionFileCache();
  ReleaseMaskFileCache();
  ReleaseCycleNameList();
  return STATUS_OK;
}

}  // extern "C"
